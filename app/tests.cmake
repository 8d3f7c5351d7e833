ccommit_unit_test(app_test app/options_test.cc app/about_test.cc app/history_test.cc)
target_link_libraries(app_test PRIVATE ccommit_app ccommit_answers)

# Texts that a distributor might give as about-block values, turned into literals the way the
# build turns the real values, each with its bytes in hexadecimal to compare against.
set(about_case_lines "")
# about_case(TEXT): one more case.
function(about_case text)
  ccommit_cxx_string(literal "${text}")
  string(HEX "${text}" hex)
  set(about_case_lines "${about_case_lines}    {${literal}, \"${hex}\"},\n" PARENT_SCOPE)
endfunction()
string(ASCII 9 tab)
string(ASCII 13 cr)
about_case([=[(C) 2026 "Foo" Ltd]=])
about_case([=[C:\path\to\new\x41\101]=])
about_case([=[semicolons;;in;a list]=])
about_case([=[${CCOMMIT_EMAIL} @CCOMMIT_EMAIL@ $ENV{HOME} \${x}]=])
about_case("tab${tab}and CR${cr}and line feed
next line")
about_case([=[??= ??/ ??' trigraph-like, */ /* // #define x "]=])
about_case("腾讯扣扣：１２３ 版权所有 © 2026")
about_case("\\")

# Beside about_config.h, whose directory ccommit_app puts on the include path.
file(WRITE ${PROJECT_BINARY_DIR}/app/about_literal_cases.tmp "${about_case_lines}")
file(COPY_FILE ${PROJECT_BINARY_DIR}/app/about_literal_cases.tmp
     ${PROJECT_BINARY_DIR}/app/include/app/about_literal_cases.inc ONLY_IF_DIFFERENT)
