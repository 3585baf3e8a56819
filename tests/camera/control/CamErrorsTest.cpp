/*
 * Checks the two Russian texts for a camera error code: CamErrorText gives the short one,
 * CamErrorLogText the one for the log. One table holds the code and both expected texts, and a
 * single loop runs each row through both functions.
 */
#include "control/CamErrors.h"
#include "Printers.h"

#include <gtest/gtest.h>

TEST(CamErrors, ShortAndLogTexts)
{
    // The two texts differ only for 111, 112, 113 and 115. Codes 99 and 116 sit just outside the
    // known range of 100 to 115 and must give empty strings, as must 0 and -100.
    const struct { int code; const char *shortText; const char *logText; } cases[] = {
        {100, "Неправильное имя пользователя или пароль", "Неправильное имя пользователя или пароль"},
        {101, "Ошибка иннициализации WinSock", "Ошибка иннициализации WinSock"},
        {102, "Не удалось создать сокет", "Не удалось создать сокет"},
        {103, "Не удалось подключить сокет", "Не удалось подключить сокет"},
        {104, "Не удалось отправить запрос", "Не удалось отправить запрос"},
        {105, "Таймаут функции Select()", "Таймаут функции Select()"},
        {106, "Ошибка функции Select()", "Ошибка функции Select()"},
        {107, "Ошибка в Ioctlsocket()", "Ошибка в Ioctlsocket()"},
        {108, "Ошибка чтения данных", "Ошибка чтения данных"},
        {109, "Неверный ответ HTTP сервера", "Неверный ответ HTTP сервера"},
        {110, "Неподдерживаемый тип данных", "Неподдерживаемый тип данных"},
        {111, "Не обнаружен разделитель", "Не обнаружен разделитель (для MotionJPEG)"},
        // 112 ends its log text's "JPEG-" with a Cyrillic letter, 113 with a Latin one.
        {112, "Неверный заголовок JPEG", "Неверный заголовок JPEG-\u0430 (или это не JPEG)"},
        {113, "Неожиданный конец JPEG", "Неожиданный конец JPEG-a"},
        {114, "Повережденный JPEG", "Повережденный JPEG"},
        {115, "Таймаут в приеме данных", "Таймаут соедиения"},
        {0, "", ""},
        {99, "", ""},
        {116, "", ""},
        {-100, "", ""},
    };
    for (const auto &c : cases) {
        // The texts are compared letter for letter.
        EXPECT_EQ(CamErrorText(c.code), QString::fromUtf8(c.shortText)) << c.code;
        EXPECT_EQ(CamErrorLogText(c.code), QString::fromUtf8(c.logText)) << c.code;
    }
}
