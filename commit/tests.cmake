ccommit_unit_test(commit_test commit/commit_test.cc commit/log_test.cc)
target_link_libraries(commit_test PRIVATE ccommit_commit)
