# Writes the one-file page: the page's own HTML with the compiled program (its
# WebAssembly inside it) in place of its marker.
# cmake -DPAGE=page.html -DPROGRAM=intro.js -DOUTPUT=intro.html -P inline_page.cmake
file(READ ${PAGE} page)
file(READ ${PROGRAM} program)
string(FIND "${program}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} holds \"</script\", which would end the page's script early")
endif()
string(FIND "${page}" "/*intro.js*/" marker)
if(marker EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no /*intro.js*/ marker")
endif()
string(REPLACE "/*intro.js*/" "${program}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
