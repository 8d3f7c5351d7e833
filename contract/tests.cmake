ccommit_unit_test(contract_test contract/tree_test.cc contract/ccommit_toml_test.cc
                  contract/commitlint_test.cc contract/find_test.cc)
target_link_libraries(contract_test PRIVATE ccommit_contract)
