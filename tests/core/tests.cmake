kalvo_add_test(test_observables CORE core/test_observables.cpp)
kalvo_add_test(test_pending CORE core/test_pending.cpp)
kalvo_add_test(test_logger_ids_tasks CORE core/test_logger_ids_tasks.cpp)
kalvo_add_test(test_parallel_chunks CORE core/test_parallel_chunks.cpp)
