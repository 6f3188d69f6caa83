# Finishes build-web/ after the module is linked: the service worker gets the list of the
# page's files and a cache name made from their contents, so that a new build replaces the
# cache of the old one. Run with -DOUT=<page folder> -DSW=<sw.js template> -DFILES=<names>.
set(hashes "")
set(quoted "'./'")
foreach(f ${FILES})
  if(NOT EXISTS "${OUT}/${f}")
    message(FATAL_ERROR "${OUT}/${f} is missing")
  endif()
  file(SHA256 "${OUT}/${f}" h)
  string(APPEND hashes "${h}")
  string(APPEND quoted ", '${f}'")
endforeach()
string(SHA256 build_id "${hashes}")
string(SUBSTRING "${build_id}" 0 16 LUDO_BUILD_ID)
set(LUDO_FILES "${quoted}")
configure_file("${SW}" "${OUT}/sw.js" @ONLY)
