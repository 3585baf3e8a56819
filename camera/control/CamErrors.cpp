/*
 * Looks up the Russian texts for a camera's error codes in one fixed table. Both public functions
 * go through the same linear search and differ in which column they return and in how a missing
 * log text is filled.
 */
#include "control/CamErrors.h"

namespace {

struct ErrorTexts
{
    int code;
    const char16_t *shortText;
    // Code 105 has null here, so its log line equals the short text, while 115 has wording of its
    // own for the log.
    const char16_t *logText;  // null: the same as the short text
};

// The texts are the system's own, spelling included.
const ErrorTexts kErrors[] = {
    {100, u"Неправильное имя пользователя или пароль", nullptr},
    {101, u"Ошибка иннициализации WinSock", nullptr},
    {102, u"Не удалось создать сокет", nullptr},
    {103, u"Не удалось подключить сокет", nullptr},
    {104, u"Не удалось отправить запрос", nullptr},
    {105, u"Таймаут функции Select()", nullptr},
    {106, u"Ошибка функции Select()", nullptr},
    {107, u"Ошибка в Ioctlsocket()", nullptr},
    {108, u"Ошибка чтения данных", nullptr},
    {109, u"Неверный ответ HTTP сервера", nullptr},
    {110, u"Неподдерживаемый тип данных", nullptr},
    {111, u"Не обнаружен разделитель", u"Не обнаружен разделитель (для MotionJPEG)"},
    {112, u"Неверный заголовок JPEG", u"Неверный заголовок JPEG-а (или это не JPEG)"},
    {113, u"Неожиданный конец JPEG", u"Неожиданный конец JPEG-a"},
    {114, u"Повережденный JPEG", nullptr},
    {115, u"Таймаут в приеме данных", u"Таймаут соедиения"},
};

// The result points into the static table, so callers do not free it; null means the code is not
// listed.
const ErrorTexts *find(int code)
{
    for (const ErrorTexts &e : kErrors) {
        if (e.code == code)
            return &e;
    }
    return nullptr;
}

} // namespace

QString CamErrorText(int code)
{
    const ErrorTexts *e = find(code);
    return e ? QString::fromUtf16(e->shortText) : QString();
}

QString CamErrorLogText(int code)
{
    const ErrorTexts *e = find(code);
    if (!e)
        return QString();
    return QString::fromUtf16(e->logText ? e->logText : e->shortText);
}
