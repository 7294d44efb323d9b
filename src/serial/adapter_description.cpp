/*
 * Finds out what a USB serial adapter calls itself and puts it into one line of text. A udev
 * source reads a device path into a plain UdevRecord, DescribeAdapter picks product, manufacturer,
 * serial and by-id link from that record, and DescriptionText joins the names. Only the live
 * source touches the system, so the choice of names depends on nothing but the record. A failed
 * lookup is no error anywhere: it leaves an empty record, an empty description and finally an
 * empty text.
 */
#include "serial/adapter_description.h"

#include <dirent.h>
#include <libudev.h>
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>

namespace tarvex {

namespace {

const char* const SEPARATOR = " · ";
// The attributes copied from the USB device, keyed in the record by these same names.
const char* const USB_ATTRIBUTES[] = {"manufacturer", "product", "serial", "idVendor", "idProduct"};

// A missing key and an empty value look the same to callers, which lets them fall back on either
// with one empty() test.
std::string Lookup(const std::map<std::string, std::string>& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // -1 marks a character that is no hex digit; DecodeUdevText tests for it before computing a
    // byte.
    return -1;
}

// udev's *_ENC properties escape every byte outside plain ASCII letters and digits as \xHH.
std::string DecodeUdevText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs all four characters of \xHH; an incomplete or malformed escape is copied as it
        // stands. "\x20" gives 2 * 16 + 0 = 32, a space.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
            // The loop's own increment takes the fourth character.
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A descriptor is whatever the adapter's firmware put there: no control character (a tab would
// split the command line's columns, a line feed the page's label) and no padding survives.
std::string Clean(const std::string& text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        // Unsigned, because bytes from 0x80 up would be negative in a signed char and be taken for
        // control characters; this way UTF-8 text passes through.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ' ') {
            // A blank is only remembered here and written before the next visible character.
            // Leading ones are dropped because nothing has been output yet, trailing ones because
            // nothing follows, and a run shrinks to one space.
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        out += c;
    }
    return out;
}

// Ignores case, so "1A86" and "1a86" are the same number. An empty side never matches, so a record
// without the id property does not reject a name.
bool SameNumber(const std::string& name, const std::string& number) {
    if (name.empty() || number.empty() || name.size() != number.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) !=
            std::tolower(static_cast<unsigned char>(number[i]))) {
            return false;
        }
    }
    return true;
}

// The first name that is one: the descriptor, udev's decoded copy of it unless udev fell back to
// the bare number, then the database's name.
std::string FirstName(const UdevRecord& r, const char* attribute, const char* encoded,
                      const char* idProperty, const char* database) {
    // Each candidate is cleaned before it is tested, so a descriptor of nothing but blanks counts
    // as missing and the next source is tried.
    const std::string own = Clean(Lookup(r.usbAttributes, attribute));
    if (!own.empty()) {
        return own;
    }
    const std::string decoded = Clean(DecodeUdevText(Lookup(r.properties, encoded)));
    const std::string number = Lookup(r.properties, idProperty);
    if (!decoded.empty() && !SameNumber(decoded, number)) {
        return decoded;
    }
    // `database` may be null for a name that has no database property; the result is then empty.
    return database != nullptr ? Clean(Lookup(r.properties, database)) : std::string();
}

// Empty when the path cannot be resolved, such as a dangling link.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

class CLiveUdevSource : public IUdevSource {
  public:
    explicit CLiveUdevSource(std::string byIdDir) : m_byIdDir(std::move(byIdDir)) {}

    UdevRecord Read(const std::string& devicePath) override {
        UdevRecord record;
        struct stat st {};
        // stat follows links, so st_rdev is the number of the device itself. Anything but a
        // character device returns the empty record with found still false.
        if (stat(devicePath.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
            return record;
        }
        struct udev* udev = udev_new();
        if (udev == nullptr) {
            return record;
        }
        // By number, so a link of any name (a virtual port, a by-id name) finds the same device;
        // a pseudo-terminal has no entry under /sys/dev/char and so no device.
        struct udev_device* device = udev_device_new_from_devnum(udev, 'c', st.st_rdev);
        if (device != nullptr) {
            // Set for any device udev knows, with or without a USB parent; DescribeAdapter decides
            // whether it is a USB one.
            record.found = true;
            struct udev_list_entry* entry = nullptr;
            udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device)) {
                const char* value = udev_list_entry_get_value(entry);
                // A property without a value is kept as an empty string, since a std::string must
                // not be built from null.
                record.properties[udev_list_entry_get_name(entry)] = value != nullptr ? value : "";
            }
            udev_list_entry_foreach(entry, udev_device_get_devlinks_list_entry(device)) {
                record.links.emplace_back(udev_list_entry_get_name(entry));
            }
            // Owned by `device`; not to be released on its own.
            struct udev_device* usb =
                udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
            if (usb != nullptr) {
                record.usbParent = true;
                for (const char* name : USB_ATTRIBUTES) {
                    const char* value = udev_device_get_sysattr_value(usb, name);
                    // An attribute the device lacks stays out of the map, and Lookup then yields
                    // an empty string.
                    if (value != nullptr) {
                        record.usbAttributes[name] = value;
                    }
                }
            }
            // Released only now: the names and values read above belong to the device and its
            // parent, and the record holds its own copies.
            udev_device_unref(device);
        }
        udev_unref(udev);
        // The directory is searched only when udev knew the device but listed no links for it.
        if (record.found && record.links.empty()) {
            AddByIdLinks(devicePath, record);
        }
        return record;
    }

  private:
    // Where udev's database is missing (no daemon wrote it) the links may still be there.
    void AddByIdLinks(const std::string& devicePath, UdevRecord& record) const {
        const std::string target = RealPath(devicePath);
        DIR* dir = opendir(m_byIdDir.c_str());
        // An empty target must stop here: unresolvable links also give an empty path and would all
        // seem to match. The directory may be open by then, so it is closed first.
        if (dir == nullptr || target.empty()) {
            if (dir != nullptr) {
                closedir(dir);
            }
            return;
        }
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            const std::string link = m_byIdDir + "/" + name;
            // Both sides are fully resolved, so relative links and a device path that is itself a
            // link still compare equal.
            if (RealPath(link) == target) {
                record.links.push_back(link);
            }
        }
        closedir(dir);
    }

    std::string m_byIdDir;
};

}  // namespace

std::unique_ptr<IUdevSource> LiveUdevSource(const std::string& byIdDir) {
    return std::make_unique<CLiveUdevSource>(byIdDir);
}

AdapterDescription DescribeAdapter(const UdevRecord& record) {
    AdapterDescription d;
    // Either sign is enough: the parent found in the device tree, or the bus named in udev's
    // properties.
    const bool usb = record.usbParent || Lookup(record.properties, "ID_BUS") == "usb";
    // Anything else gets an empty description, even if the record holds properties or links.
    if (!record.found || !usb) {
        return d;
    }
    d.product =
        FirstName(record, "product", "ID_MODEL_ENC", "ID_MODEL_ID", "ID_MODEL_FROM_DATABASE");
    d.manufacturer = FirstName(record, "manufacturer", "ID_VENDOR_ENC", "ID_VENDOR_ID",
                               "ID_VENDOR_FROM_DATABASE");
    d.serial = Clean(Lookup(record.usbAttributes, "serial"));
    // The descriptor's serial comes first; udev's property stands in when it is missing or cleans
    // to nothing.
    if (d.serial.empty()) {
        d.serial = Clean(Lookup(record.properties, "ID_SERIAL_SHORT"));
    }
    for (const std::string& link : record.links) {
        // The first match in the record's order wins; links of other kinds, such as by-path, are
        // passed over.
        if (link.find("/by-id/") != std::string::npos) {
            d.byId = link;
            break;
        }
    }
    return d;
}

std::string DescriptionText(const AdapterDescription& description) {
    std::string text;
    // The order here is the order of the text. Empty parts are skipped along with their separator,
    // so product and serial alone give "product · serial".
    for (const std::string* part :
         {&description.product, &description.manufacturer, &description.serial}) {
        if (part->empty()) {
            continue;
        }
        if (!text.empty()) {
            text += SEPARATOR;
        }
        text += *part;
    }
    return text;
}

// Takes the record from whatever source the caller passes, which need not be the live system.
AdapterDescription DescribeDevice(const std::string& devicePath, IUdevSource& source) {
    return DescribeAdapter(source.Read(devicePath));
}

// Creates a live source for this one call, with the default by-id directory.
AdapterDescription DescribeDevice(const std::string& devicePath) {
    const std::unique_ptr<IUdevSource> source = LiveUdevSource();
    return DescribeDevice(devicePath, *source);
}

}  // namespace tarvex
