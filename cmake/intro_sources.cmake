# intro_sources(VARIABLE): every source of the intro as any PC compiles it, with
# absolute paths: those of the intro, display and assets libraries, the logo
# tables included. Each folder names its own sources once, in its library; a PC
# that builds the intro its own way (dos/, the freestanding check) takes them
# from here.
function(intro_sources variable)
  set(sources)
  foreach(library intro display assets)
    get_target_property(directory ${library} SOURCE_DIR)
    get_target_property(library_sources ${library} SOURCES)
    foreach(source IN LISTS library_sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${directory})
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()
