/*
 * Compares CBlowFish's ECB encryption with the speed that the openssl command reports for the same
 * block size, and checks it against half of that.
 */
#include "Benchmark.h"

#include <support/Files.h>

#include <quillex/foundation/Blowfish.h>

int main()
{
    // The machine-readable line ends in bytes a second.
    const std::string report = test::TempFolder().Run(
        "openssl speed -mr -provider legacy -provider default -seconds 1 -bytes 16384 -evp bf-ecb | grep '^+F:'");
    // The figure follows the last colon, so a line ending in ":150000000" gives 150 MB/s.
    const double openssl = std::atof(report.substr(report.rfind(':') + 1).c_str()) / 1e6;
    bench::Report("OpenSSL's bf-ecb", openssl, "MB/s");

    constexpr int kRounds = 500;
    std::vector<BYTE> buffer(16384, 1);
    const CBlowFish cipher(buffer.data(), 16);
    const double seconds = bench::BestSeconds(5, [&] {
        for (int round = 0; round < kRounds; ++round)
            cipher.Encrypt(buffer.data(), buffer.size(), CBlowFish::ECB);
    });
    // Each run encrypts 500 * 16,384 = 8,192,000 bytes, or 8.192 MB.
    const double own = kRounds * buffer.size() / 1e6 / seconds;
    bench::Report("Encrypt in ECB mode", own, "MB/s", "half of OpenSSL", own >= openssl / 2);
}
