/*
 * Checks the standard message table: its size, the numbering and length limits of every entry, and
 * the exact text of a sample of entries, compared against UTF-8 literals converted to
 * Windows-1251.
 */
#include "dictionary/message_table.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/codepage.h"

namespace fb::dict {
namespace {

// Converts a UTF-8 source literal to Windows-1251 so it compares byte for byte with a table entry.
std::string ansi(const char* utf8) {
    return platform::utf8_to_ansi(utf8);
}

TEST(MessageTable, HoldsFiftyThreeNumberedEntriesWithinTheirLimits) {
    const auto& entries = MessageTable::standard().entries();
    ASSERT_EQ(entries.size(), 53u);
    std::set<int> numbers;
    for (const auto& e : entries) {
        numbers.insert(e.number);
        // Titles and texts are each held to at most 255 bytes.
        EXPECT_LE(e.title.size(), 255u) << e.number;
        EXPECT_LE(e.text.size(), 255u) << e.number;
        EXPECT_FALSE(e.title.empty()) << e.number;
        EXPECT_TRUE(e.level == MessageLevel::Question || e.level == MessageLevel::ProgramError ||
                    e.level == MessageLevel::Fatal || e.level == MessageLevel::Notice)
            << e.number;
        // Every character of the texts exists in Windows-1251: nothing was
        // replaced by '?' on the way in.
        EXPECT_EQ(platform::utf8_to_ansi(platform::ansi_to_utf8(e.text)), e.text);
    }
    // 53 distinct numbers whose least is 1 and greatest is 53 can only be 1 to 53, each once.
    EXPECT_EQ(numbers.size(), 53u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 53);
    // Numbers just outside the range have no entry.
    EXPECT_EQ(MessageTable::standard().find(0), nullptr);
    EXPECT_EQ(MessageTable::standard().find(54), nullptr);
}

TEST(MessageTable, EntriesAreKeptVerbatim) {
    struct Case {
        int number;
        MessageLevel level;
        const char* title;
        const char* text;
    } cases[] = {
        {12, MessageLevel::Fatal, "Ошибка создания файла", "Ошибка: (%ErrorText) создания %File."},
        {15, MessageLevel::Notice, "Ошибка дублирования в ключе",
         "Добавление этой записи создает дублирование для ключа: %Message"},
        {9, MessageLevel::Notice, "Ошибка чтения записи",
         "Запись изменена или удалена с другого компьютера.|Ошибка: (%ErrorText)  Попытка "
         "доступа к записи файла %File."},
        {40, MessageLevel::Question, "Ошибка \"Конец Файла\"",
         "Достигнут конец файла. Желаете начать снова с начала файла?"},
        {42, MessageLevel::ProgramError, "Ошибка использования файла",
         "Попытка работы с файлом (%File) до его открытия"},
        {45, MessageLevel::Notice, "Ошибка SMTP", "Произошла ошибка SMTP: %Message "},
        {52, MessageLevel::Notice, "Ошибка генератора отчётов",
         "Неверно сформированное примечание \"%Message\" в позиции %Field."},
    };
    for (const auto& c : cases) {
        const MessageEntry* e = MessageTable::standard().find(c.number);
        ASSERT_NE(e, nullptr) << c.number;
        EXPECT_EQ(e->level, c.level) << c.number;
        EXPECT_EQ(e->title, ansi(c.title)) << c.number;
        // Compared exactly, so the double blank in entry 9 and the trailing blank in entry 45 must
        // be kept.
        EXPECT_EQ(e->text, ansi(c.text)) << c.number;
    }
}

}  // namespace
}  // namespace fb::dict
