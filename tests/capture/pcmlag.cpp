// pcmlag: where two recordings line up.
//
//   pcmlag A.raw B.raw MAXLAG
//
// A and B are 16-bit little-endian stereo samples at one rate. Prints the lag L in
// -MAXLAG..MAXLAG (in samples) at which A[i + L] best matches B[i], by the normalised
// cross-correlation of the two channels' sum over the samples both cover, and that
// correlation (1 for identical signals):  "lag L correlation C".
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<double> readMono(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> mono(bytes.size() / 4);
    for (size_t i = 0; i < mono.size(); ++i) {
        const auto sample = [&](size_t at) {
            return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
        };
        mono[i] = sample(4 * i) + sample(4 * i + 2);
    }
    return mono;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pcmlag A.raw B.raw MAXLAG\n");
        return 2;
    }
    const std::vector<double> a = readMono(argv[1]);
    const std::vector<double> b = readMono(argv[2]);
    const long maxLag = std::atol(argv[3]);
    if (a.empty() || b.empty()) {
        std::fprintf(stderr, "pcmlag: empty input\n");
        return 1;
    }
    long bestLag = 0;
    double best = -2.0;
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (long i = 0; i < static_cast<long>(b.size()); ++i) {
            const long j = i + lag;
            if (j < 0 || j >= static_cast<long>(a.size())) continue;
            ab += a[j] * b[i];
            aa += a[j] * a[j];
            bb += b[i] * b[i];
        }
        const double c = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
        if (c > best) {
            best = c;
            bestLag = lag;
        }
    }
    std::printf("lag %ld correlation %.4f\n", bestLag, best);
    return 0;
}
