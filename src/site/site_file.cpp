/*
 * Turns a site file's TOML text into a SiteFile, or into one error text naming the line, the key
 * and what is wrong. ReadSiteFile loads the bytes and works out the folder, then ReadSiteToml
 * parses them and has ReadUnit build each unit. A check that fails throws a Refusal, which
 * ReadSiteToml catches, so reading stops at the first fault and no half-read site is returned.
 * PickUnits later selects units from a finished site.
 */
#include "site_file.h"

#include <algorithm>
#include <fstream>
#include <set>

#include <toml++/toml.h>

#include "calendar/calendar_toml.h"
#include "link/frame.h"

namespace tarvex {
namespace {

constexpr std::size_t SITE_SIZE_LIMIT = 4 * 1024 * 1024;

std::string At(const toml::node& node) {
    return "line " + std::to_string(node.source().begin.line);
}

// Only a path that starts with '/' counts as absolute. With folder "sites", "hall.tvx" becomes
// "sites/hall.tvx"; with an empty folder it stays as it is, relative to the working folder.
std::string Resolve(const std::string& folder, const std::string& path) {
    if (path.empty() || path.front() == '/' || folder.empty()) {
        return path;
    }
    return folder + "/" + path;
}

// What a key is refused for: thrown out of the reading, caught once, so that each check is one
// line where it is made.
struct Refusal {
    std::string text;
};

// Never returning is what lets callers use a pointer right after the null check that led here.
[[noreturn]] void Refuse(const toml::node& node, const std::string& key, const std::string& why) {
    throw Refusal{At(node) + ": " + key + ": " + why};
}

// `where` is the prefix for error texts, such as "unit[2]." or "" at the top level. A missing key
// has no node of its own, so its error gives the table's line. An empty result can only mean an
// absent optional key, because an empty text in the file is refused.
std::string Text(const toml::table& table, const char* key, const std::string& where,
                 bool required) {
    const toml::node* node = table.get(key);
    if (node == nullptr) {
        if (required) {
            throw Refusal{At(table) + ": " + where + key + ": missing"};
        }
        return "";
    }
    const auto* value = node->as_string();
    if (value == nullptr || value->get().empty()) {
        Refuse(*node, where + key, "needs a text that is not empty");
    }
    return value->get();
}

// An absent key gives nullopt, so the caller picks the default. Only a TOML integer is accepted:
// 4000.0 or "4000" is refused. The comparison is made in the signed 64-bit type TOML integers
// have, so -1 is below any `low` and does not wrap round.
std::optional<unsigned> Number(const toml::table& table, const char* key, const std::string& where,
                               unsigned low, unsigned high) {
    const toml::node* node = table.get(key);
    if (node == nullptr) {
        return std::nullopt;
    }
    const auto* value = node->as_integer();
    if (value == nullptr || value->get() < low || value->get() > high) {
        Refuse(*node, where + key,
               "takes a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<unsigned>(value->get());
}

// Refuses unknown keys, so that a misspelt optional one such as "timeuot" is reported instead of
// silently leaving its default in force.
void OnlyKeys(const toml::table& table, const std::string& where,
              std::initializer_list<std::string_view> keys) {
    for (const auto& [key, node] : table) {
        if (std::find(keys.begin(), keys.end(), key.str()) == keys.end()) {
            Refuse(node, where + std::string(key.str()), "not a key of a site file here");
        }
    }
}

// `index` counts from 1, as the error texts do. The order of the reads decides which fault is
// reported when a unit has several.
SiteUnit ReadUnit(const toml::table& table, unsigned index, const std::string& folder) {
    const std::string where = "unit[" + std::to_string(index) + "].";
    OnlyKeys(table, where, {"name", "address", "schedule", "resend_ms", "timeout", "calendar"});
    SiteUnit unit;
    unit.line = static_cast<unsigned>(table.source().begin.line);
    unit.name = Text(table, "name", where, true);
    const std::string address = Text(table, "address", where, true);
    const AddressParse parsed = ParsePortAddress(address);
    if (!parsed.ok) {
        // The key is known to exist here, since Text has already refused a unit without it.
        Refuse(*table.get("address"), where + "address", parsed.error);
    }
    unit.address = parsed.address;
    unit.schedule = Resolve(folder, Text(table, "schedule", where, true));
    // 0 can stand for "not given" because the accepted range starts at RETRY_PERIOD_MS, so a file
    // cannot ask for 0 itself.
    unit.resendMs =
        Number(table, "resend_ms", where, RETRY_PERIOD_MS, SITE_RESEND_MS_MAX).value_or(0);
    unit.timeoutSeconds = Number(table, "timeout", where, 1, SITE_TIMEOUT_MAX);
    // The value's type picks the form: a text is a path, which is only resolved here and not
    // opened, while a table is read at once, so its faults refuse the site file.
    if (const toml::node* node = table.get("calendar")) {
        if (const auto* path = node->as_string()) {
            if (path->get().empty()) {
                Refuse(*node, where + "calendar", "needs a calendar file's path or its days");
            }
            unit.calendarPath = Resolve(folder, path->get());
        } else if (const auto* days = node->as_table()) {
            const calendar::CalendarRead read = calendar::ReadCalendarTable(*days);
            if (read.error) {
                // The calendar reader supplies its own origin for the fault, which takes the place
                // of the line prefix At would give.
                throw Refusal{read.error->origin + ": " + where +
                              "calendar: " + calendar::CalendarErrorText(*read.error)};
            }
            unit.calendar = read.calendar;
        } else {
            Refuse(*node, where + "calendar", "takes a calendar file's path or a table of days");
        }
    }
    return unit;
}

}  // namespace

SiteRead ReadSiteToml(std::string_view text, const std::string& folder) {
    SiteRead read;
    toml::table top;
    try {
        top = toml::parse(text);
    } catch (const toml::parse_error& e) {
        read.error =
            "line " + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
        return read;
    }
    // The site is built in a local and moved into the result only after the last unit has passed,
    // so a refusal leaves `read.site` empty.
    try {
        OnlyKeys(top, "", {"name", "unit"});
        SiteFile site;
        site.name = Text(top, "name", "", true);
        const toml::node* units = top.get("unit");
        if (units == nullptr) {
            throw Refusal{"line 1: unit: missing; a site has at least one [[unit]]"};
        }
        const toml::array* list = units->as_array();
        // A single [unit] table is not an array and is refused. The check that all elements are
        // tables is what allows as_table() to be dereferenced in the loop.
        if (list == nullptr || list->empty() || !list->is_array_of_tables()) {
            Refuse(*units, "unit", "takes one [[unit]] table for each unit");
        }
        std::set<std::string> names;
        std::vector<std::pair<std::string, std::string>> lines;  // address text, unit name
        for (std::size_t i = 0; i < list->size(); ++i) {
            const toml::table& table = *list->get(i)->as_table();
            SiteUnit unit = ReadUnit(table, static_cast<unsigned>(i + 1), folder);
            const std::string where = "unit[" + std::to_string(i + 1) + "].";
            if (!names.insert(unit.name).second) {
                Refuse(*table.get("name"), where + "name",
                       "\"" + unit.name + "\" names an earlier unit too");
            }
            // Compares the parsed address text, not what the file spells. The unit's name is kept
            // beside it so that the message can say which unit has the line already.
            for (const auto& [address, name] : lines) {
                if (address == unit.address.text) {
                    Refuse(*table.get("address"), where + "address",
                           unit.address.text + " is the line of unit \"" + name + "\" too");
                }
            }
            // Must come before the move below, which empties the unit's strings.
            lines.emplace_back(unit.address.text, unit.name);
            site.units.push_back(std::move(unit));
        }
        read.site = std::move(site);
    } catch (const Refusal& refusal) {
        read.error = refusal.text;
    }
    return read;
}

SiteRead ReadSiteFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    SiteRead read;
    if (!in) {
        read.error = "cannot be read";
        return read;
    }
    std::string text;
    char buffer[65536];
    // The last, short chunk makes read() fail yet still counts: a file of 70000 bytes gives 65536,
    // then 4464 through gcount(), then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > SITE_SIZE_LIMIT) {
            read.error = "larger than 4 MiB, not a site file";
            return read;
        }
    }
    // "sites/north.toml" gives "sites" and "north.toml" gives "". For "/north.toml" the part
    // before the slash is empty too, so the root is passed explicitly; otherwise its paths would
    // start at the working folder.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    return ReadSiteToml(text, slash == 0 ? "/" : folder);
}

// The pointers lead into `site.units`, so they hold only while `site` lives and that vector is
// unchanged. Sorting them by address gives file order because a vector's elements lie in sequence.
// A name given twice is picked once.
std::optional<std::vector<const SiteUnit*>> PickUnits(const SiteFile& site,
                                                      const std::vector<std::string>& names,
                                                      std::string& missing) {
    std::vector<const SiteUnit*> picked;
    for (const std::string& name : names) {
        const auto it = std::find_if(site.units.begin(), site.units.end(),
                                     [&](const SiteUnit& u) { return u.name == name; });
        if (it == site.units.end()) {
            missing = name;
            return std::nullopt;
        }
        if (std::find(picked.begin(), picked.end(), &*it) == picked.end()) {
            picked.push_back(&*it);
        }
    }
    if (names.empty()) {
        for (const SiteUnit& unit : site.units) {
            picked.push_back(&unit);
        }
    }
    // The site file's order, whatever order the names came in.
    std::sort(picked.begin(), picked.end());
    return picked;
}

}  // namespace tarvex
