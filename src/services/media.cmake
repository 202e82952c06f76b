# The sound and update services. They reach the platform through the audio
# backend, the HTTP client and the pack mounter interfaces, so tests hand them
# fakes and the game the real thing.
set(VELDAR_UPDATE_SERVER "https://updates.veldar.example" CACHE STRING
    "Scheme and host of the update server; --update-server overrides it at run time")

# The platform folder adds these; this keeps the services buildable on their own.
foreach(sub audio net)
  if(NOT TARGET veldar_platform_${sub} AND EXISTS "${CMAKE_SOURCE_DIR}/src/platform/${sub}/CMakeLists.txt")
    add_subdirectory("${CMAKE_SOURCE_DIR}/src/platform/${sub}" "${CMAKE_BINARY_DIR}/src/platform/${sub}")
  endif()
endforeach()

# SHA-256 from OpenSSL on the desktop, from Nettle in the browser build.
add_library(veldar_media STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AudioManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateServerSetting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PackCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileDigest.cpp)
target_include_directories(veldar_media PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(veldar_media
  PUBLIC veldar_core veldar_stored_json veldar_platform veldar_platform_audio veldar_platform_net nlohmann_json::nlohmann_json)
if(VELDAR_WEB)
  target_sources(veldar_media PRIVATE ${CMAKE_CURRENT_LIST_DIR}/FileDigestNettle.cpp)
  target_link_libraries(veldar_media PRIVATE veldar_web_nettle)
else()
  find_package(OpenSSL REQUIRED)
  target_sources(veldar_media PRIVATE ${CMAKE_CURRENT_LIST_DIR}/FileDigestOpenSSL.cpp)
  target_link_libraries(veldar_media PRIVATE OpenSSL::Crypto)
endif()
target_compile_definitions(veldar_media PRIVATE VELDAR_UPDATE_SERVER="${VELDAR_UPDATE_SERVER}")
