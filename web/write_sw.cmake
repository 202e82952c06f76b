# Writes the service worker of a browser build (web/sw.js with the build's
# digest and the files it caches) and served-files.txt, the list of what a
# host serves, which `make web-dist` copies. The digest covers every cached
# file, so any change to one of them is a new worker.
#   cmake -DBUILD_DIR=... -DTEMPLATE=web/sw.js -DFILES=index.html,index.js,... -P write_sw.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(_digests "")
set(_quoted "")
foreach(f ${FILES})
  file(SHA256 "${BUILD_DIR}/${f}" _sum)
  string(APPEND _digests "${_sum} ${f}\n")
  list(APPEND _quoted "'${f}'")
endforeach()
string(SHA256 VELDAR_WEB_BUILD "${_digests}")
string(SUBSTRING "${VELDAR_WEB_BUILD}" 0 16 VELDAR_WEB_BUILD)
list(JOIN _quoted ", " VELDAR_WEB_FILES)
configure_file("${TEMPLATE}" "${BUILD_DIR}/sw.js" @ONLY)
list(APPEND FILES sw.js)
list(JOIN FILES "\n" _served)
file(WRITE "${BUILD_DIR}/served-files.txt" "${_served}\n")
