ccommit_unit_test(message_test message/number_test.cc message/catalogue_test.cc
                  message/questions_test.cc message/layout_test.cc message/reader_test.cc
                  message/check_test.cc message/report_test.cc
                  message/parse_test.cc message/prefill_test.cc)
target_link_libraries(message_test PRIVATE ccommit_message)
