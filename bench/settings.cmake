# Loading settings.ini from files of 1 to 80 MB and more: time per MB and peak memory per size.
add_executable(sovel_bench_settings ${CMAKE_CURRENT_LIST_DIR}/settings_bench.cpp)
target_link_libraries(sovel_bench_settings PRIVATE sovel_datafiles)
