ccommit_unit_test(text_test text/utf8_test.cc text/white_space_test.cc text/quote_test.cc
                  text/width_test.cc text/tables_test.cc)
target_link_libraries(text_test PRIVATE ccommit_text_utf8 ccommit_text_white_space
                      ccommit_text_quote ccommit_text_width)
# The tables' test reads the version of the Unicode data each generated table names.
target_compile_definitions(text_test PRIVATE CCOMMIT_TEXT_SOURCE_DIR="${PROJECT_SOURCE_DIR}/text")
