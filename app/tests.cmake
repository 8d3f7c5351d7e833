ccommit_unit_test(app_test app/options_test.cc app/quote_test.cc)
target_link_libraries(app_test PRIVATE ccommit_app)
