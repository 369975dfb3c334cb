/*
 * Plays a text script on one HeadlessDriver, a line at a time: each line is a verb followed by its
 * words, and most verbs map to one driver call returning "" or an error message. Blank lines and
 * lines starting with '#' are skipped. The show and result verbs write to out, and request sets
 * the running thread's request code directly. The first error stops the run with a "line N:
 * message" on err and a return of 1; a script that ends cleanly returns 0.
 */
#include "ui/script_runner.h"

#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <vector>

#include "ui/headless_driver.h"
#include "ui/request.h"
#include "ui/text.h"
#include "ui/view_json.h"

namespace fb::ui {
namespace {

// Splits off the first word; a word in double quotes may hold spaces ("" is a quote).
bool next_word(std::string_view& rest, std::string& word) {
    // Leading blanks are skipped; false only when nothing but blanks remains.
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    if (rest.empty()) return false;
    word.clear();
    // A doubled quote inside gives one quote: "a ""b""" yields a "b". A quote never closed takes
    // the rest of the line.
    if (rest.front() == '"') {
        rest.remove_prefix(1);
        while (!rest.empty()) {
            char c = rest.front();
            rest.remove_prefix(1);
            if (c == '"') {
                if (!rest.empty() && rest.front() == '"') {
                    word += '"';
                    rest.remove_prefix(1);
                    continue;
                }
                return true;
            }
            word += c;
        }
        return true;
    }
    std::size_t end = rest.find_first_of(" \t");
    word = std::string(rest.substr(0, end));
    // The last word has no blank after it (npos), so the whole remainder is consumed.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return true;
}

// The rest of the line as one text: unquoted when it is one quoted word.
std::string rest_text(std::string_view rest) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    // Unquoted only when nothing follows the quoted word: "\"a b\"" gives a b, but "\"a\" b" is
    // kept whole, quotes included; the copy leaves rest untouched for that case.
    if (!rest.empty() && rest.front() == '"') {
        std::string word;
        std::string_view copy = rest;
        next_word(copy, word);
        while (!copy.empty() && (copy.front() == ' ' || copy.front() == '\t'))
            copy.remove_prefix(1);
        if (copy.empty()) return word;
    }
    return std::string(rest);
}

bool to_int(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // Rejects trailing characters, so "3x" is not a number.
    if (*end != '\0') return false;
    out = static_cast<int>(v);
    return true;
}

std::string play(HeadlessDriver& d, std::string_view line, std::ostream& out) {
    std::string verb, a;
    std::string_view rest = line;
    // Callers pass a line with no leading blanks and not empty, so a verb is always found.
    next_word(rest, verb);
    int n = 0;
    if (verb == "show") {
        out << d.show();
        out.flush();
        return "";
    }
    if (verb == "result") {
        const Outcome o = last_outcome();
        // Written as one line such as {"response":1,"result":"6"}: the response as its number, the
        // result as a JSON string after utf8 conversion.
        out << "{\"response\":" << static_cast<int>(o.response)
            << ",\"result\":" << json_string(utf8(o.result)) << "}\n";
        out.flush();
        return "";
    }
    if (verb == "call") {
        if (!next_word(rest, a)) return "call needs a procedure name";
        return d.call(a, rest_text(rest));
    }
    if (verb == "menu") return d.menu(rest_text(rest));
    if (verb == "type") {
        if (!next_word(rest, a)) return "type needs a control";
        return d.type(a, rest_text(rest));
    }
    if (verb == "press") return d.press(rest_text(rest));
    // Both verbs take a row number; open passes true to the driver.
    if (verb == "select" || verb == "open") {
        if (!next_word(rest, a) || !to_int(a, n)) return verb + " needs a row number";
        return d.select(n, verb == "open");
    }
    if (verb == "tab") {
        if (!next_word(rest, a) || !to_int(a, n)) return "tab needs a number";
        return d.tab(n);
    }
    if (verb == "key") {
        if (!next_word(rest, a)) return "key needs a key name";
        return d.key(a);
    }
    if (verb == "tick") return d.tick();
    if (verb == "answer") {
        if (!next_word(rest, a)) return "answer needs a button";
        return d.answer(a);
    }
    if (verb == "file") return d.file(rest_text(rest));
    if (verb == "date") {
        int day = 0, month = 0, year = 0;
        std::string s = rest_text(rest);
        // All three numbers must parse, separated by dots.
        if (std::sscanf(s.c_str(), "%d.%d.%d", &day, &month, &year) != 3)
            return "date needs DAY.MONTH.YEAR";
        return d.date(day, month, year);
    }
    if (verb == "request") {
        // The request the next form called takes over, as a list sets it before the call.
        static const std::pair<const char*, Request> names[] = {
            {"insert", Request::Insert}, {"change", Request::Change}, {"delete", Request::Delete},
            {"select", Request::Select}, {"view", Request::View},     {"none", Request::None}};
        if (!next_word(rest, a)) return "request needs insert, change, delete, select or view";
        // Names match exactly in lower case; the comma expression sets the request and returns ""
        // for success.
        for (auto [name, r] : names)
            if (a == name) return set_request(r), "";
        return "unknown request " + a;
    }
    if (verb == "cancel") return d.cancel();
    if (verb == "window") return d.window(rest_text(rest));
    return "unknown action " + verb;
}

}  // namespace

int run_script(std::istream& script, std::ostream& out, std::ostream& err) {
    // One driver for the whole script, so windows and dialogs persist from line to line.
    HeadlessDriver driver;
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        // Drops the carriage return so scripts with CRLF line ends read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string_view v = line;
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
            v.remove_prefix(1);
        // Skipped lines still count, so error line numbers match the file.
        if (v.empty() || v.front() == '#') continue;
        std::string error = play(driver, v, out);
        if (!error.empty()) {
            err << "line " << number << ": " << error << '\n';
            return 1;
        }
    }
    return 0;
}

int run_script_file(const std::string& path, std::ostream& out, std::ostream& err) {
    std::ifstream in(path);
    if (!in) {
        err << "cannot read " << path << '\n';
        return 1;
    }
    return run_script(in, out, err);
}

}  // namespace fb::ui
