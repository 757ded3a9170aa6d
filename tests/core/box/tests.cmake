add_executable(box_lock_probe core/box/box_lock_probe.cpp)
target_link_libraries(box_lock_probe PRIVATE kalvo_core)

kalvo_add_test(test_box_store CORE core/box/test_box_store.cpp)
add_dependencies(test_box_store box_lock_probe)
target_compile_definitions(test_box_store PRIVATE KALVO_BOX_LOCK_PROBE="$<TARGET_FILE:box_lock_probe>")

kalvo_add_test(test_persisting_object CORE core/box/test_persisting_object.cpp)
