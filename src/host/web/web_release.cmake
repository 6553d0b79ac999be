# cmake -DSOURCE=web -DICONS=DIR -DWEB=build/web -P web_release.cmake: puts the page together
# beside the game's files in WEB: the page's own files from SOURCE, the icons (ICONS, as the
# assets program writes them), the service worker with the version of this set of files (a
# digest of them all) and their list, and a gzip and a brotli copy of each file that compresses.
cmake_minimum_required(VERSION 3.20)

file(GLOB page RELATIVE ${SOURCE} ${SOURCE}/*)
list(REMOVE_ITEM page sw.js)
foreach(file IN LISTS page)
  configure_file(${SOURCE}/${file} ${WEB}/${file} COPYONLY)
endforeach()
file(MAKE_DIRECTORY ${WEB}/icons)
foreach(size 32 48 128 256)
  configure_file(${ICONS}/${size}x${size}/apps/trompelino.png ${WEB}/icons/${size}.png COPYONLY)
endforeach()

# Everything the page loads, in a fixed order: the version changes when any of them does.
file(GLOB_RECURSE served RELATIVE ${WEB} ${WEB}/*)
list(FILTER served EXCLUDE REGEX "(^sw\\.js|^version\\.txt|\\.gz|\\.br)$")
list(SORT served)
set(digests "")
set(names "")
foreach(file IN LISTS served)
  file(SHA256 ${WEB}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  list(APPEND names "\"${file}\"")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 VERSION)
list(JOIN names ", " joined)
set(FILES "[${joined}]")
configure_file(${SOURCE}/sw.js ${WEB}/sw.js @ONLY)
file(WRITE ${WEB}/version.txt "${VERSION}\n")

# Precompressed copies for a server that sends them as they are (nginx's gzip_static and
# brotli_static, ...); a picture is compressed already.
list(APPEND served sw.js version.txt)
foreach(file IN LISTS served)
  if(file MATCHES "\\.png$")
    continue()
  endif()
  execute_process(COMMAND gzip -9 -n -k -f ${WEB}/${file} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND brotli -q 11 -f -k ${WEB}/${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
