// Runs a fuzz target without libFuzzer: every seed file once, then a fixed number of deterministic
// mutations of them. Used where no fuzzing compiler is installed, so the target still runs in every CI
// build (under the sanitizers when they are on).
//
//   <target> SEED_DIR [ITERATIONS] [DICTIONARY]

#include "TestRuntimeDir.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Optional, as with libFuzzer: a target that needs no set-up leaves it out.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

class XorShift
{
public:
    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    std::uint32_t below(std::uint32_t bound) { return bound == 0 ? 0 : next() % bound; }

private:
    std::uint32_t m_state = 0x9e3779b9u;
};

// Tokens of a libFuzzer dictionary file: lines of the form name="text" with \xNN, \\ and \" escapes.
QList<QByteArray> readDictionary(const QString &path)
{
    QList<QByteArray> tokens;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tokens;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype open = line.indexOf('"');
        const qsizetype close = line.lastIndexOf('"');
        if (line.trimmed().startsWith('#') || open < 0 || close <= open)
            continue;
        QByteArray token;
        for (qsizetype i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close && line[i + 1] == 'x' && i + 3 < close) {
                token += char(line.mid(i + 2, 2).toInt(nullptr, 16));
                i += 3;
            } else if (line[i] == '\\' && i + 1 < close) {
                token += line[++i];
            } else {
                token += line[i];
            }
        }
        tokens.append(token);
    }
    return tokens;
}

QByteArray mutate(QByteArray input, const QList<QByteArray> &seeds, const QList<QByteArray> &tokens,
                  XorShift &random)
{
    const int steps = 1 + int(random.below(8));
    for (int step = 0; step < steps; ++step) {
        const auto size = std::uint32_t(input.size());
        switch (random.below(6)) {
        case 0:
            if (size > 0)
                input[random.below(size)] = char(random.next());
            break;
        case 1:
            if (!tokens.isEmpty())
                input.insert(random.below(size + 1), tokens[random.below(std::uint32_t(tokens.size()))]);
            break;
        case 2:
            if (size > 0)
                input.remove(random.below(size), 1 + random.below(16));
            break;
        case 3:
            if (size > 0) {
                const std::uint32_t from = random.below(size);
                input.insert(random.below(size + 1), input.mid(from, 1 + random.below(64)));
            }
            break;
        case 4: {
            const QByteArray &other = seeds[random.below(std::uint32_t(seeds.size()))];
            input = input.left(random.below(size + 1)) + other.mid(random.below(std::uint32_t(other.size()) + 1));
            break;
        }
        default:
            input.append(QByteArray(1 + random.below(32), char(random.next())));
            break;
        }
    }
    return input.left(8192);
}

} // namespace

int main(int argc, char **argv)
{
    // The INI locks and runtime files of the code under test go into a folder of this run's own.
    TestRuntimeDir runtimeDir;
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR [ITERATIONS] [DICTIONARY]\n", argv[0]);
        return 2;
    }
    const QDir seedDir(QString::fromLocal8Bit(argv[1]));
    const int iterations = argc > 2 ? QByteArray(argv[2]).toInt() : 20000;
    const QList<QByteArray> tokens = argc > 3 ? readDictionary(QString::fromLocal8Bit(argv[3])) : QList<QByteArray>();

    QList<QByteArray> seeds;
    for (const QString &name : seedDir.entryList(QDir::Files, QDir::Name)) {
        QFile file(seedDir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            seeds.append(file.readAll());
    }
    if (seeds.isEmpty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }
    for (const QByteArray &seed : seeds)
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(seed.constData()), std::size_t(seed.size()));

    XorShift random;
    for (int i = 0; i < iterations; ++i) {
        const QByteArray input = mutate(seeds[random.below(std::uint32_t(seeds.size()))], seeds, tokens, random);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size()));
    }
    std::printf("%lld seeds and %d mutated inputs ran without findings\n", static_cast<long long>(seeds.size()),
                iterations);
    return 0;
}
