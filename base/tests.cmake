ccommit_unit_test(base_test base/error_test.cc base/fd_io_test.cc
                  base/sys_text_test.cc base/temp_file_test.cc base/look_path_test.cc
                  base/process_state_test.cc base/run_test.cc base/paths_test.cc)
target_link_libraries(base_test PRIVATE ccommit_fd_io ccommit_sys_text
                      ccommit_process_state ccommit_temp_file ccommit_look_path ccommit_run ccommit_paths)
find_package(Threads REQUIRED)
target_link_libraries(base_test PRIVATE Threads::Threads)
ccommit_unit_test(safe_file_test base/safe_file_test.cc)
target_link_libraries(safe_file_test PRIVATE ccommit_safe_file)
ccommit_unit_test(terminal_test base/terminal_test.cc)
target_link_libraries(terminal_test PRIVATE ccommit_terminal)
