# Data table: search keystroke and sort change over 20,000 patients.
add_executable(bench_data_table EXCLUDE_FROM_ALL data_table/bench_data_table.cpp)
target_link_libraries(bench_data_table PRIVATE kalvo_ui)
add_dependencies(bench bench_data_table)
