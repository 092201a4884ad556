# Run by `cmake --install` (and so by CPack): writes the man page with this
# install's data folder filled in, compressed as Debian keeps man pages.
# Set by the caller: man_page_source, man_page_work_dir, program_name,
# program_version, data_dir (relative to the prefix), man_dir (likewise).
set(PROJECT_VERSION ${program_version})
set(INTRO_DOS_PROGRAM_INSTALLED "${CMAKE_INSTALL_PREFIX}/${data_dir}/intro.com")
# One folder for each destination, so that installs running side by side
# (the tests, CPack) do not write the same file.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(page ${man_page_work_dir}/man_page_${destination}/${program_name}.6)
configure_file(${man_page_source} ${page} @ONLY)
execute_process(COMMAND gzip -9 -n -f ${page} COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL ${page}.gz DESTINATION "${CMAKE_INSTALL_PREFIX}/${man_dir}/man6")
file(REMOVE_RECURSE ${man_page_work_dir}/man_page_${destination})
