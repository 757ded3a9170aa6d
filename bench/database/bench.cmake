# Database worker: one query over 100,000 appointment rows through the worker,
# rows delivered to the user-interface thread, against a raw sqlite3 loop.
# Built with everything else so it keeps compiling; run it by hand.
add_executable(bench_database_worker database/bench_database_worker.cpp)
target_link_libraries(bench_database_worker PRIVATE kalvo_bench_clinic SQLite::SQLite3)
add_dependencies(bench bench_database_worker)
