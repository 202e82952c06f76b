# The rules and the profile store: no SDL, GL, OpenAL or curl.
add_library(veldar_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/GameManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameManagerAnswers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameManagerDealing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameManagerMatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameManagerSeasonEnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GameManagerSeasonStart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatchModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RulesRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveManager.cpp)
target_include_directories(veldar_rules PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(veldar_rules PUBLIC veldar_core veldar_stored_json nlohmann_json::nlohmann_json)
