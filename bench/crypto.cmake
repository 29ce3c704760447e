# The cipher library's hot loops against OpenSSL's Blowfish on the same machine (OpenSSL is
# linked here only as the yardstick).
find_package(OpenSSL REQUIRED)
add_executable(sovel_bench_crypto crypto_bench.cpp)
target_compile_options(sovel_bench_crypto PRIVATE -Wno-deprecated-declarations)
target_link_libraries(sovel_bench_crypto PRIVATE sovel_crypto OpenSSL::Crypto benchmark::benchmark)
