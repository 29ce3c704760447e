# Dictionary: loading a full-size dictionary text, line search, the translation merge.
if(TARGET sovel_dictionary)
    add_executable(dictionary_bench ${CMAKE_CURRENT_LIST_DIR}/dictionary_bench.cpp)
    target_link_libraries(dictionary_bench PRIVATE sovel_dictionary benchmark::benchmark)
endif()
