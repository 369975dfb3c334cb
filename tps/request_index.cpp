// Indexes built on request; see request_index.h.
#include "tps/request_index.h"

#include <cctype>
#include <string>

#include "tps/definition.h"

namespace fb::tps {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool names_field(const FieldDecl& field, std::string_view name) {
    if (same_text(field.label, name)) return true;
    const std::size_t colon = field.label.find(':');
    return colon != std::string::npos && name.find(':') == std::string_view::npos &&
           same_text(std::string_view(field.label).substr(colon + 1), name);
}

}  // namespace

Status parse_index_components(const TableLayout& layout, std::string_view list,
                              std::vector<KeyComponent>& out) {
    out.clear();
    if (trim(list).empty()) return Status::error(Error::InvalidIndexString);
    std::size_t total = 0;
    for (;;) {
        const std::size_t comma = list.find(',');
        std::string_view item = trim(list.substr(0, comma));
        KeyComponent component;
        if (!item.empty() && (item.front() == '+' || item.front() == '-')) {
            component.descending = item.front() == '-';
            item = trim(item.substr(1));
        }
        if (item.empty()) return Status::error(Error::InvalidIndexString);
        bool found = false;
        for (std::size_t f = 0; f < layout.fields.size() && !found; ++f) {
            if (!names_field(layout.fields[f], item)) continue;
            if (layout.fields[f].elements > 1) return Status::error(Error::InvalidFieldType);
            component.field = static_cast<std::uint16_t>(f);
            total += layout.fields[f].size;
            found = true;
        }
        if (!found) return Status::error(Error::InvalidIndexString);
        out.push_back(component);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    if (total > kMaxKeyBytes) return Status::error(Error::InvalidIndexString);
    return Status::success();
}

RequestIndex::~RequestIndex() {
    if (pager_) {
        pager_->drop_changes();
        if (pager_->active()) (void)pager_->end_access();
        (void)pager_->close();
    }
}

Status RequestIndex::create(std::vector<KeyComponent> components,
                            std::unique_ptr<RequestIndex>& out) {
    std::unique_ptr<RequestIndex> index(new RequestIndex());
    index->components_ = std::move(components);
    FB_TRY(Pager::open(index->fs_, "/index", platform::Access::ReadWrite, platform::Share::DenyAll,
                       true, index->pager_));
    FB_TRY(index->pager_->begin_access());
    out = std::move(index);
    return Status::success();
}

}  // namespace fb::tps
