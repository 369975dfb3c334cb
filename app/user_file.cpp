/*
 * Backs the sign-in window's user access with SEC's managers. The object opens SEC's relation
 * manager when created and closes it when destroyed, and each lookup and insert goes through the
 * thread's SEC record buffer.
 */
#include "app/user_file.h"

#include "dictionary/thread_managers.h"
#include "dictionary/thread_records.h"

namespace fb::app {
namespace {

constexpr std::uint8_t kByCode = 0;  // SEC:KEY_1

class SecUserFile : public UserFile {
  public:
    SecUserFile() { dict::relation_manager(dict::FileId::SEC).open(); }
    ~SecUserFile() override { dict::relation_manager(dict::FileId::SEC).close(); }

    bool find_user(std::uint8_t code, dict::SecRecord& user) override {
        dict::SecRecord& buffer = dict::thread_records().SEC;
        buffer.set_KOD(code);
        // fetch reads by KEY_1 into the same buffer that holds the code; a miss clears the buffer
        // so no half-filled record is left behind.
        if (!file().fetch(kByCode)) {
            buffer.clear();
            return false;
        }
        user = buffer;
        return true;
    }

    bool has_users() override { return file().first(kByCode); }

    bool add_user(const dict::SecRecord& user) override {
        dict::thread_records().SEC = user;
        return file().insert();
    }

  private:
    static dict::FileManager& file() { return dict::file_manager(dict::FileId::SEC); }
};

}  // namespace

std::unique_ptr<UserFile> open_user_file() {
    return std::make_unique<SecUserFile>();
}

}  // namespace fb::app
