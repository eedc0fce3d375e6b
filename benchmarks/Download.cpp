/*
 * Downloads the same 100 MB from a local Node server with curl and with DownloadFile, then
 * compares the times and the files received.
 */
#include "Benchmark.h"

#include <support/Files.h>

#include <quillex/online/Download.h>

#include <string>

int main()
{
    constexpr int kBytes = 100 * 1024 * 1024;
    const test::TempFolder folder;
    // The same server for both: a native one on the loopback address, which gives the body with its length.
    const std::string server =
        "node -e \"const body = Buffer.alloc(" + std::to_string(kBytes) +
        ", 120); require('http').createServer((q, r) => { r.writeHead(200, {'Content-Length': body.length}); "
        "r.end(body); }).listen(0, '127.0.0.1', function () { require('fs').writeFileSync('port', "
        "String(this.address().port)); })\" >/dev/null 2>&1 & echo $!";
    // The shell leaves the server in the background and prints its process id, which is needed to
    // stop it at the end.
    const std::string pid = folder.Run(server);
    std::string port;
    // The server writes its port once it listens. Until then the output is empty, and the loop
    // asks again up to 100 times, 100 ms apart, so for at least ten seconds if the file never
    // comes.
    for (int wait = 0; wait < 100 && (port = folder.Run("cat port 2>/dev/null || true")).empty(); ++wait)
        ::Sleep(100);
    const std::string url = "http://127.0.0.1:" + port + "/file";

    // curl's own measure, without its start.
    double curl = 1e9;
    for (int run = 0; run < 3; ++run)
        curl = std::min(curl, std::stod(folder.Run("curl -s -o curl.bin -w '%{time_total}' " + url)));
    HRESULT result = E_FAIL;
    const double ours =
        bench::BestSeconds(3, [&] { result = DownloadFile(url.c_str(), folder / "ours.bin", true, nullptr); });
    // The target counts as met only if the last download succeeded and its file equals curl's.
    const bool same = result == S_OK && folder.Run("cmp curl.bin ours.bin && echo same") == "same\n";
    folder.Run("kill " + pid);

    bench::Report("Download 100 MB with curl", curl, "s");
    bench::Report("Download 100 MB with DownloadFile", ours, "s");
    bench::Report("DownloadFile against curl, the same bytes", ours / curl, "times", "at most 1.5",
                  same && ours / curl <= 1.5);
}
