// Runs the fuzz target over files without libFuzzer: each file whole and cut at a spread of
// lengths, so that the program's own build (and its sanitizer build) replays a corpus.
#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        QFile file(QFile::decodeName(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "fuzz replay: cannot read %s\n", argv[i]);
            return 1;
        }
        const QByteArray bytes = file.readAll();
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
        const size_t size = static_cast<size_t>(bytes.size());
        LLVMFuzzerTestOneInput(data, size);
        const size_t step = size / 61 + 1;
        for (size_t cut = 1; cut < size; cut += step)
            LLVMFuzzerTestOneInput(data, cut);
        ++files;
    }
    std::printf("fuzz replay: %d files\n", files);
    return 0;
}
