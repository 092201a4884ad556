# Run by `cmake --install` (and so by CPack): writes the man page with this
# install's data folder filled in, compressed as Debian keeps man pages.
# Set by the caller: man_page_source, man_page_work_dir, program_name,
# program_version, data_dir (relative to the prefix), man_dir (likewise), and
# dos_program, true when the install holds intro.com.
set(PROJECT_VERSION ${program_version})
set(INTRO_DOS_PROGRAM_INSTALLED "${CMAKE_INSTALL_PREFIX}/${data_dir}/intro.com")
# One folder for each destination, so that installs running side by side
# (the tests, CPack) do not write the same file.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(page ${man_page_work_dir}/man_page_${destination}/${program_name}.6)
# Without intro.com, the page's passages about it are left out.
file(READ ${man_page_source} source)
set(dos_begin ".\\\" With intro.com:\n")
set(dos_end ".\\\" End of intro.com.\n")
if(NOT dos_program)
  string(LENGTH "${dos_end}" dos_end_length)
  string(FIND "${source}" "${dos_begin}" begin)
  while(begin GREATER_EQUAL 0)
    string(FIND "${source}" "${dos_end}" end)
    if(end LESS begin)
      message(FATAL_ERROR "${man_page_source}: a passage about intro.com without its end")
    endif()
    math(EXPR after "${end} + ${dos_end_length}")
    string(SUBSTRING "${source}" 0 ${begin} head)
    string(SUBSTRING "${source}" ${after} -1 tail)
    set(source "${head}${tail}")
    string(FIND "${source}" "${dos_begin}" begin)
  endwhile()
endif()
file(WRITE ${page}.in "${source}")
configure_file(${page}.in ${page} @ONLY)
execute_process(COMMAND gzip -9 -n -f ${page} COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL ${page}.gz DESTINATION "${CMAKE_INSTALL_PREFIX}/${man_dir}/man6")
file(REMOVE_RECURSE ${man_page_work_dir}/man_page_${destination})
