# Store start-up: initializeStores over 20,000 patients and 100,000
# appointments against a raw sqlite3 loop, with the peak memory.
add_executable(bench_initialize_stores EXCLUDE_FROM_ALL stores/bench_initialize_stores.cpp
  stores/raw_table_scan.cpp stores/raw_table_scan.h)
target_include_directories(bench_initialize_stores PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/stores)
target_link_libraries(bench_initialize_stores PRIVATE kalvo_bench_clinic SQLite::SQLite3)
add_dependencies(bench bench_initialize_stores)
