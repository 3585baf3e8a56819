// Fuzz target for everything a VKTP server's bytes go through: cutting the stream into messages,
// recognising responses and events (titles dialect included) and reading their pairs.

#include "Clock.h"
#include "Cp1251.h"
#include "vktp/VKTPAttributes.h"
#include "vktp/VKTPFraming.h"
#include "vktp/VKTPMessages.h"
#include "vktp/VKTPTitles.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

TVKTPTitlesClient &client()
{
    static TVKTPTitlesClient instance;
    return instance;
}

void readMessage(const QByteArray &bytes)
{
    const QString text = fromCp1251(bytes);
    if (const std::unique_ptr<TServerEvent> event = client().ParseEvent(text)) {
        if (const auto *line = AsExactClass<TVKTPTitlesEvent>(*event))
            (void)line->TitlesText.size();
        (void)event->Privilege.size();
    }
    if (const std::unique_ptr<TServerResponse> response = client().ParseResponse(text)) {
        if (const auto *hello = AsExactClass<THelloResponse>(*response))
            (void)hello->MD5.size();
        (void)response->ResponseCode;
    }
}

void drain(VktpMessageSplitter &splitter)
{
    while (std::optional<QByteArray> message = splitter.takeMessage())
        readMessage(*message);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    client();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The stream arrives in two reads, cut where the first byte says.
    VktpMessageSplitter splitter(16 * 1024);
    const qsizetype cut = size == 0 ? 0 : qsizetype(data[0] % (size + 1));
    splitter.append(bytes.left(cut));
    drain(splitter);
    splitter.append(bytes.mid(cut));
    drain(splitter);
    (void)splitter.overflowed();

    TAttributes attributes;
    attributes.SetText(fromCp1251(bytes));
    (void)attributes.GetInteger(QStringLiteral("ResponseCode"));
    (void)IsTrueWord(attributes.GetValue(QStringLiteral("Auth")));
    return 0;
}
