# Writes the site's service worker (SITE/sw.js) from TEMPLATE: the list of every other file of the
# site with its SHA-256, and the site's version, a digest of that list. A new build of any file is
# a new version, and the worker takes each file only as this list has it.
# Usage: cmake -DSITE=<folder> -DTEMPLATE=<sw.js> -P service_worker.cmake
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(list "")
set(entries "")
foreach(name ${files})
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND list "${name} ${digest}\n")
  string(APPEND entries "  ['${name}', '${digest}'],\n")
endforeach()
string(SHA256 version "${list}")
string(SUBSTRING ${version} 0 16 VERSION)
set(FILES "${entries}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
