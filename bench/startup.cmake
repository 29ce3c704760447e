# Start-up over a full-size data folder, against OpenSSL deciphering the same dictionary bytes
# (OpenSSL is linked here only as the yardstick). tools/bench-startup.sh runs it.
find_package(OpenSSL REQUIRED)
add_executable(sovel_bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_compile_options(sovel_bench_startup PRIVATE -Wno-deprecated-declarations)
target_link_libraries(sovel_bench_startup PRIVATE sovel_datafiles OpenSSL::Crypto
    benchmark::benchmark)

# The time from exec to the first painted main window, read back from the X server
# (tools/bench-startup.sh runs it under Xvfb). Built where Xlib's headers are installed.
find_package(X11)
if(X11_FOUND)
    add_executable(sovel_firstpaint ${CMAKE_CURRENT_LIST_DIR}/firstpaint.cpp)
    target_link_libraries(sovel_firstpaint PRIVATE X11::X11)
endif()
