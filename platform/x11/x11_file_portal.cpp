/*
 * Shows the desktop's file and folder choosers by calling the portal over D-Bus and blocking until
 * its answer arrives. Each Run function opens a private connection and hands a PortalAsk to Ask,
 * which subscribes to the answer signal, sends the message BuildCall makes, then loops over
 * incoming messages, session-end checks and repaints. The PortalAnswer is turned into the
 * program's own terms: a URI becomes a native path and then a program path, and the returned
 * filter is matched back to an index. Until Ask starts waiting, a failure means unavailable and
 * the caller may try something else; from then on the outcome is an answer, even a failed one.
 */
#include "platform/x11/x11_file_portal.h"

#include <dbus/dbus.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/events_internal.h"
#include "platform/native_path.h"
#include "platform/posix/dialog_tools.h"
#include "platform/posix/native_call_path.h"

namespace plat::x11 {
namespace {

// These names belong to the portal's D-Bus interface; with a wrong one the calls get an error
// reply, which reads here as no portal.
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
// The portal answers the call at once (the dialog's answer comes later as a
// signal); one that is being started by the bus may take a while.
constexpr int kCallTimeoutMs = 25000;
// Folders can be chosen from version 3 on.
constexpr uint32_t kFolderVersion = 3;

// The session bus's address, without starting one.
std::string SessionBusAddress() {
  // A variable that is set but empty counts as unset, so the runtime folder is still tried.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && address[0] != 0)
    return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative runtime folder would depend on the working directory, so it is refused.
  if (runtime == nullptr || runtime[0] != '/') return std::string();
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info;
  // The path has to be a socket owned by this user; a plain file of that name or another user's
  // socket gives an empty address, which Bus takes as no bus.
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid()) return std::string();
  // The path as a bus address value: its bytes other than the plain ones escaped.
  std::string address = "unix:path=";
  for (unsigned char c : socket) {
    // strchr would also find its string's ending 0, but a path taken from the environment holds no
    // 0 byte, so c is never 0 here.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("-_/.\\", c)) {
      address += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the ending 0: a space becomes "%20". The
      // unsigned char keeps bytes above 0x7f at two digits, so 0xC3 gives "%c3".
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02x", c);
      address += escaped;
    }
  }
  return address;
}

// A private connection to the session bus, closed with the object.
class Bus {
 public:
  // Any step that fails leaves connection_ null, which is the only sign of failure; callers test
  // get() before using the bus.
  Bus() {
    const std::string address = SessionBusAddress();
    if (address.empty()) return;
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    // Registering gives the connection its unique name, which RequestPath needs. A connection that
    // cannot register is closed again and counts as no bus.
    if (connection_ != nullptr && !dbus_bus_register(connection_, &error)) Close();
    dbus_error_free(&error);
    // The program ends in its own way; a bus that goes ends nothing.
    if (connection_ != nullptr) dbus_connection_set_exit_on_disconnect(connection_, FALSE);
  }
  ~Bus() { Close(); }
  // A copy would close and release the same connection twice.
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  DBusConnection* get() const { return connection_; }

 private:
  void Close() {
    if (connection_ == nullptr) return;
    // libdbus wants a private connection closed before its last reference is dropped; a shared one
    // must not be closed by its user, hence the private open.
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
    connection_ = nullptr;
  }
  DBusConnection* connection_ = nullptr;
};

// Owns one message.
struct Message {
  // Takes over the caller's reference. Null is allowed, so a libdbus result can be wrapped first
  // and checked afterwards.
  explicit Message(DBusMessage* m) : message(m) {}
  ~Message() {
    if (message != nullptr) dbus_message_unref(message);
  }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
  DBusMessage* message;
};

// One a{sv} entry with a value of the signature, filled by fill.
template <typename Fill>
bool AppendOption(DBusMessageIter* dict, const char* key, const char* signature, Fill fill) {
  // The containers are closed in the reverse order of opening. The first step that fails stops the
  // chain and leaves them open, so after false the message is fit only to be dropped, as BuildCall
  // does.
  DBusMessageIter entry;
  DBusMessageIter variant;
  return dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
         dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) &&
         dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant) && fill(&variant) &&
         dbus_message_iter_close_container(&entry, &variant) && dbus_message_iter_close_container(dict, &entry);
}

// libdbus takes the address of the char pointer, not the pointer itself. The text has to be valid
// UTF-8, as D-Bus demands of strings.
bool AppendString(DBusMessageIter* iter, const std::string& text) {
  const char* value = text.c_str();
  return dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &value);
}

// A byte array ended by a 0, as the portal takes paths.
bool AppendPathBytes(DBusMessageIter* iter, const std::string& path) {
  DBusMessageIter array;
  const char* bytes = path.c_str();
  // The ending 0 is counted, so "/tmp" goes out as 5 bytes. Bytes are used because a native path
  // need not be valid UTF-8.
  const int count = static_cast<int>(path.size() + 1);
  return dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "y", &array) &&
         dbus_message_iter_append_fixed_array(&array, DBUS_TYPE_BYTE, &bytes, count) &&
         dbus_message_iter_close_container(iter, &array);
}

// One filter: (label, [(0, glob)...]).
bool AppendFilter(DBusMessageIter* iter, const FileDialogFilter& filter) {
  DBusMessageIter structure;
  DBusMessageIter globs;
  if (!dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &structure) ||
      !AppendString(&structure, posix::DialogUtf8(filter.label)) ||
      !dbus_message_iter_open_container(&structure, DBUS_TYPE_ARRAY, "(us)", &globs))
    return false;
  // The patterns are sent in the same form in which RunPortalFileDialog later compares the
  // returned ones; the two must stay alike or the user's filter is not recognised.
  for (const std::string& pattern : PortalPatterns(filter.patterns)) {
    DBusMessageIter glob;
    const dbus_uint32_t kind = 0;
    if (!dbus_message_iter_open_container(&globs, DBUS_TYPE_STRUCT, nullptr, &glob) ||
        !dbus_message_iter_append_basic(&glob, DBUS_TYPE_UINT32, &kind) || !AppendString(&glob, pattern) ||
        !dbus_message_iter_close_container(&globs, &glob))
      return false;
  }
  return dbus_message_iter_close_container(&structure, &globs) && dbus_message_iter_close_container(iter, &structure);
}

// What a request asks of the portal.
struct PortalAsk {
  // The folder dialog keeps this default and sets directory instead.
  const char* method = "OpenFile";
  std::string parent;
  std::string title;
  // Filled in by Ask, with a new one for each request.
  std::string token;
  bool modal = false;
  bool directory = false;
  // Borrowed from the dialog request, which has to outlive the call to Ask.
  const std::vector<FileDialogFilter>* filters = nullptr;
  // Counted from 0, unlike the program's own filterIndex, which counts from 1; -1 sends no choice.
  int32_t current_filter = -1;  // index into filters
  // An empty folder or name is left out of the call, and the portal picks its own.
  std::string current_folder;
  std::string current_name;
};

// Writes the parent, the title and the dictionary of options, in the order the portal's methods
// take them. The caller owns the result; null when any part could not be appended.
DBusMessage* BuildCall(const PortalAsk& ask) {
  DBusMessage* call = dbus_message_new_method_call(kPortalName, kPortalPath, kFileChooser, ask.method);
  if (call == nullptr) return nullptr;
  DBusMessageIter args;
  DBusMessageIter dict;
  dbus_message_iter_init_append(call, &args);
  // Once ok is false it stays false and the later appends are skipped, so nothing is written to an
  // iterator that a failed step left unusable.
  bool ok = AppendString(&args, ask.parent) && AppendString(&args, ask.title) &&
            dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
  ok = ok && AppendOption(&dict, "handle_token", "s", [&](DBusMessageIter* v) { return AppendString(v, ask.token); });
  // libdbus reads a boolean through a pointer to its own 32-bit type, so the address of a C++ bool
  // would not do.
  const dbus_bool_t modal = ask.modal ? TRUE : FALSE;
  ok = ok && AppendOption(&dict, "modal", "b", [&](DBusMessageIter* v) {
         return dbus_message_iter_append_basic(v, DBUS_TYPE_BOOLEAN, &modal) != 0;
       });
  if (ask.directory) {
    const dbus_bool_t yes = TRUE;
    ok = ok && AppendOption(&dict, "directory", "b", [&](DBusMessageIter* v) {
           return dbus_message_iter_append_basic(v, DBUS_TYPE_BOOLEAN, &yes) != 0;
         });
  }
  if (ask.filters != nullptr && !ask.filters->empty()) {
    ok = ok && AppendOption(&dict, "filters", "a(sa(us))", [&](DBusMessageIter* v) {
           DBusMessageIter list;
           if (!dbus_message_iter_open_container(v, DBUS_TYPE_ARRAY, "(sa(us))", &list)) return false;
           for (const FileDialogFilter& filter : *ask.filters) {
             if (!AppendFilter(&list, filter)) return false;
           }
           return dbus_message_iter_close_container(v, &list) != 0;
         });
    // The chosen filter is sent as a full copy of its label and patterns, not as an index. An
    // index outside the list is left out rather than read past the end.
    if (ask.current_filter >= 0 && static_cast<size_t>(ask.current_filter) < ask.filters->size()) {
      ok = ok && AppendOption(&dict, "current_filter", "(sa(us))", [&](DBusMessageIter* v) {
             return AppendFilter(v, (*ask.filters)[static_cast<size_t>(ask.current_filter)]);
           });
    }
  }
  if (!ask.current_name.empty()) {
    ok = ok && AppendOption(&dict, "current_name", "s",
                            [&](DBusMessageIter* v) { return AppendString(v, ask.current_name); });
  }
  if (!ask.current_folder.empty()) {
    ok = ok && AppendOption(&dict, "current_folder", "ay",
                            [&](DBusMessageIter* v) { return AppendPathBytes(v, ask.current_folder); });
  }
  ok = ok && dbus_message_iter_close_container(&args, &dict);
  // A half-built message is released here, so no caller ever sends one.
  if (!ok) {
    dbus_message_unref(call);
    return nullptr;
  }
  return call;
}

// The portal's answer to one request.
struct PortalAnswer {
  // kUnavailable is the start value, so an early return in Ask reports it without setting
  // anything. kFailed means that the request was taken but no readable answer came.
  enum class Kind { kUnavailable, kFailed, kResponse } kind = Kind::kUnavailable;
  uint32_t response = 2;  // 0 chosen, 1 cancelled, 2 ended otherwise
  std::vector<std::string> uris;
  // Stays empty when the portal returns no filter; the name of the file then decides.
  std::string filter_label;
  std::vector<std::string> filter_patterns;
};

// Works out the object path the portal will give the request, so that Ask can listen on it before
// the call. With ":1.42" and a token T it ends in "/request/1_42/T".
std::string RequestPath(const char* unique_name, const std::string& token) {
  // ":1.42" becomes "1_42".
  std::string sender = unique_name != nullptr && unique_name[0] == ':' ? unique_name + 1 : "";
  // A dot is not allowed in an object path.
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// The process id keeps programs apart and the serial keeps this program's requests apart: the
// second request of process 812 ends in "812_2". Letters, digits and underscores are all that an
// object path element may hold.
std::string Token() {
  static std::atomic<uint32_t> serial{0};
  return "tintora" + std::to_string(static_cast<unsigned>(getpid())) + "_" + std::to_string(++serial);
}

// Passing an error makes libdbus wait for the bus's reply, so the rule is in force once this
// returns true. Ask relies on that when it sends its call right afterwards.
bool AddMatch(DBusConnection* bus, const std::string& rule) {
  DBusError error;
  dbus_error_init(&error);
  dbus_bus_add_match(bus, rule.c_str(), &error);
  const bool ok = !dbus_error_is_set(&error);
  dbus_error_free(&error);
  return ok;
}

// The rule names no sender, because the portal's unique name is known only from its reply; Ask
// checks the sender of each signal itself.
std::string ResponseRule(const std::string& path) {
  return "type='signal',interface='" + std::string(kRequest) + "',member='Response',path='" + path + "'";
}

// Reads the results' "uris" (as) and "current_filter" ((sa(us))).
void ReadResults(DBusMessageIter* dict, PortalAnswer& answer) {
  // Types are checked before each value is read, since libdbus does not convert. Entries with
  // other keys or unexpected types are stepped over, which leaves the answer's fields empty.
  while (dbus_message_iter_get_arg_type(dict) == DBUS_TYPE_DICT_ENTRY) {
    DBusMessageIter entry;
    DBusMessageIter value;
    dbus_message_iter_recurse(dict, &entry);
    const char* key = nullptr;
    if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) {
      dbus_message_iter_get_basic(&entry, &key);
      dbus_message_iter_next(&entry);
    }
    if (key != nullptr && dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_VARIANT) {
      dbus_message_iter_recurse(&entry, &value);
      const char* signature = dbus_message_iter_get_signature(&value);
      // Comparing the whole signature settles the nested types, so the reads below need no checks
      // of their own.
      if (std::strcmp(key, "uris") == 0 && std::strcmp(signature, "as") == 0) {
        DBusMessageIter list;
        dbus_message_iter_recurse(&value, &list);
        while (dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRING) {
          const char* uri = nullptr;
          dbus_message_iter_get_basic(&list, &uri);
          // The string belongs to the message and goes away with it, hence the copy.
          answer.uris.emplace_back(uri != nullptr ? uri : "");
          dbus_message_iter_next(&list);
        }
      } else if (std::strcmp(key, "current_filter") == 0 && std::strcmp(signature, "(sa(us))") == 0) {
        DBusMessageIter structure;
        DBusMessageIter globs;
        dbus_message_iter_recurse(&value, &structure);
        const char* label = nullptr;
        dbus_message_iter_get_basic(&structure, &label);
        answer.filter_label = label != nullptr ? label : "";
        dbus_message_iter_next(&structure);
        dbus_message_iter_recurse(&structure, &globs);
        while (dbus_message_iter_get_arg_type(&globs) == DBUS_TYPE_STRUCT) {
          DBusMessageIter glob;
          dbus_message_iter_recurse(&globs, &glob);
          // Steps over the number that stands before the pattern.
          dbus_message_iter_next(&glob);
          const char* pattern = nullptr;
          dbus_message_iter_get_basic(&glob, &pattern);
          answer.filter_patterns.emplace_back(pattern != nullptr ? pattern : "");
          dbus_message_iter_next(&globs);
        }
      }
      // libdbus allocated the signature for the caller, and its own free has to release it.
      dbus_free(const_cast<char*>(signature));
    }
    dbus_message_iter_next(dict);
  }
}

// The file chooser's version; 0 when it cannot be read.
uint32_t ChooserVersion(DBusConnection* bus) {
  // Reads the property with a blocking call whose reply is a variant holding a uint32. Every
  // failure gives 0, which is below kFolderVersion, so an unreadable version rules out the folder
  // dialog.
  Message call(dbus_message_new_method_call(kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get"));
  if (call.message == nullptr) return 0;
  const char* interface_name = kFileChooser;
  const char* property = "version";
  if (!dbus_message_append_args(call.message, DBUS_TYPE_STRING, &interface_name, DBUS_TYPE_STRING, &property,
                                DBUS_TYPE_INVALID))
    return 0;
  DBusError error;
  dbus_error_init(&error);
  // An error reply comes back as null; the error's text is not needed.
  Message reply(dbus_connection_send_with_reply_and_block(bus, call.message, kCallTimeoutMs, &error));
  dbus_error_free(&error);
  if (reply.message == nullptr) return 0;
  DBusMessageIter args;
  DBusMessageIter variant;
  if (!dbus_message_iter_init(reply.message, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_VARIANT)
    return 0;
  dbus_message_iter_recurse(&args, &variant);
  if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_UINT32) return 0;
  dbus_uint32_t version = 0;
  dbus_message_iter_get_basic(&variant, &version);
  return version;
}

// Asks and waits for the user's answer. Unavailable when the portal cannot
// take the request at all.
PortalAnswer Ask(DBusConnection* bus, PortalAsk ask) {
  // Returned as it stands by each early exit below, which makes those exits mean unavailable.
  PortalAnswer answer;
  ask.token = Token();
  const std::string expected = RequestPath(dbus_bus_get_unique_name(bus), ask.token);
  // Listening before the call: the answer may come before the call's reply.
  if (!AddMatch(bus, ResponseRule(expected))) return answer;
  Message call(BuildCall(ask));
  if (call.message == nullptr) return answer;
  DBusError error;
  dbus_error_init(&error);
  // Messages that arrive during this wait are kept by libdbus in its queue, where the loop below
  // finds them, an early answer included.
  Message reply(dbus_connection_send_with_reply_and_block(bus, call.message, kCallTimeoutMs, &error));
  dbus_error_free(&error);
  if (reply.message == nullptr) return answer;  // no portal, no file chooser
  const char* handle = nullptr;
  if (!dbus_message_get_args(reply.message, nullptr, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID))
    return answer;
  // Portals older than the token name their own request.
  const std::string path = handle;
  if (path != expected && !AddMatch(bus, ResponseRule(path))) return answer;
  // A portal that goes away never answers.
  const char* portal = dbus_message_get_sender(reply.message);
  // The reply carries the portal's unique name, and so do its signals. The well-known name the
  // call was sent to would never equal a signal's sender.
  const std::string owner = portal != nullptr ? portal : "";
  if (!owner.empty()) {
    (void)AddMatch(bus, "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                        "member='NameOwnerChanged',arg0='" + owner + "'");
  }
  // The portal has taken the request and may be showing a dialog. An exit from here on is a
  // failure, not unavailability, so that the caller does not open a second dialog.
  answer.kind = PortalAnswer::Kind::kFailed;
  // The order of a round matters: queued messages are handled before the wait, because bytes
  // already read no longer make the descriptor readable, and a wait would sleep with the answer in
  // hand.
  for (;;) {
    // What came with the call's reply is read already.
    while (DBusMessage* raw = dbus_connection_pop_message(bus)) {
      // Releases the message on every way out of the round, the continues included.
      Message incoming(raw);
      // Only the bus itself tells of owners, and only the portal answers: any
      // other client could send the same signal, and choose the file.
      const char* sender = dbus_message_get_sender(raw);
      if (dbus_message_is_signal(raw, "org.freedesktop.DBus", "NameOwnerChanged")) {
        if (sender == nullptr || std::strcmp(sender, "org.freedesktop.DBus") != 0) continue;
        const char* name = nullptr;
        const char* old_owner = nullptr;
        const char* new_owner = nullptr;
        // An empty new owner means that the name has left the bus. The portal's process is gone,
        // and kFailed stands as the answer.
        if (dbus_message_get_args(raw, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &old_owner,
                                  DBUS_TYPE_STRING, &new_owner, DBUS_TYPE_INVALID) &&
            owner == name && new_owner[0] == 0) {
          return answer;
        }
        continue;
      }
      // Interface, path and sender must all fit. Should the reply have named no sender, owner is
      // empty and no signal matches.
      if (!dbus_message_is_signal(raw, kRequest, "Response") || dbus_message_get_path(raw) == nullptr ||
          path != dbus_message_get_path(raw) || sender == nullptr || owner != sender) {
        continue;
      }
      DBusMessageIter args;
      // A Response without its leading number cannot be read and ends as kFailed.
      if (!dbus_message_iter_init(raw, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32)
        return answer;
      dbus_uint32_t response = 2;
      dbus_message_iter_get_basic(&args, &response);
      answer.kind = PortalAnswer::Kind::kResponse;
      answer.response = response;
      // Missing results are no error here: uris stays empty, and the callers turn a choice without
      // a URI into their own failure.
      if (dbus_message_iter_next(&args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
        DBusMessageIter dict;
        dbus_message_iter_recurse(&args, &dict);
        ReadResults(&dict, answer);
      }
      return answer;
    }
    // A session end takes the chooser away and answers as cancelled: a
    // SIGTERM to the program alone leaves the chooser up, and waiting on it
    // would hold the program until it is killed, the painting unkept.
    if (detail::IsSessionEndNoted()) {
      // The request is closed at the path the portal gave, which may differ from the predicted
      // one.
      Message close(dbus_message_new_method_call(owner.empty() ? kPortalName : owner.c_str(), path.c_str(), kRequest,
                                                 "Close"));
      if (close.message != nullptr) {
        dbus_message_set_no_reply(close.message, TRUE);
        (void)dbus_connection_send(bus, close.message, nullptr);
        // The caller's Bus closes the connection soon after this returns, so the message has to be
        // written out now.
        dbus_connection_flush(bus);
      }
      // Response 1 takes the same way through the callers as the user's own cancel.
      answer.kind = PortalAnswer::Kind::kResponse;
      answer.response = 1;
      return answer;
    }
    // The program's windows are drawn again while the chooser is up: the
    // wait wakes for the window system as well as for the bus.
    detail::DispatchModalPaints();
    // Negative when there is no descriptor of the window system to watch; the wait at the end of
    // the loop then watches the bus alone.
    const int window_system = detail::ModalWaitDescriptor();
    int bus_descriptor = -1;
    if (window_system >= 0 && dbus_connection_get_unix_fd(bus, &bus_descriptor) && bus_descriptor >= 0) {
      // poll goes past libdbus, which would otherwise write its waiting messages itself; unsent
      // ones have to leave before the sleep.
      dbus_connection_flush(bus);
      pollfd watched[2] = {{bus_descriptor, POLLIN, 0}, {window_system, POLLIN, 0}};
      (void)poll(watched, 2, detail::kSessionEndLookMs);
      // The result of poll is not needed: after a timeout or an interruption this reads nothing,
      // and the next round looks again. The zero timeout keeps it from blocking when only the
      // window system woke the wait.
      if (!dbus_connection_read_write(bus, 0)) return answer;  // the bus went
      continue;
    }
    // The limited wait brings the loop back to look for a session end even while the bus is
    // silent.
    if (!dbus_connection_read_write(bus, detail::kSessionEndLookMs)) return answer;  // the bus went
  }
}

// -1 for anything that is no hexadecimal digit; PathOfFileUri refuses the URI on it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The folder part and the name of a native path.
void SplitNative(const std::string& path, std::string& folder, std::string& name) {
  // "/a/b.png" gives "/a" and "b.png", "/b.png" gives "/" and "b.png", a bare "b.png" gives an
  // empty folder, and "/a/" gives "/a" with an empty name.
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder.clear();
    name = path;
    return;
  }
  folder = slash == 0 ? "/" : path.substr(0, slash);
  name = path.substr(slash + 1);
}

}  // namespace

std::string PortalParentWindow(unsigned long window) {
  if (window == 0) return std::string();
  char text[32];
  // The prefix, at most 16 digits and the ending 0 take 21 bytes of the 32.
  std::snprintf(text, sizeof text, "x11:%lx", window);
  return text;
}

// After a false return path may hold a decoded beginning, so it is to be used only on true.
bool PathOfFileUri(const std::string& uri, std::string& path) {
  constexpr const char* kScheme = "file://";
  if (uri.compare(0, 7, kScheme) != 0) return false;
  std::string rest = uri.substr(7);
  // The host part: empty or this machine.
  if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
  if (rest.empty() || rest[0] != '/') return false;
  path.clear();
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%') {
      // Both digits have to lie inside the text: for "/a%2" the percent sign is at 2 and the size
      // is 4, so 2 + 2 < 4 fails and the URI is refused.
      const int high = i + 2 < rest.size() ? HexDigit(rest[i + 1]) : -1;
      const int low = high >= 0 ? HexDigit(rest[i + 2]) : -1;
      // A 0 byte would cut the path short where the system reads it.
      if (low < 0 || (high == 0 && low == 0)) return false;
      // Decodes bytes, not characters: "%C3%A9" gives 12 * 16 + 3 = 195 and 10 * 16 + 9 = 169, the
      // two UTF-8 bytes of one letter.
      path += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (rest[i] == '?' || rest[i] == '#') {
      // A bare ? or # starts a query or a fragment, which no file path has; in a name they come
      // escaped as %3F and %23.
      return false;
    } else {
      path += rest[i];
    }
  }
  return true;
}

std::vector<std::string> PortalPatterns(const std::u16string& patterns) {
  std::vector<std::string> out = posix::FilterPatterns(patterns);
  for (std::string& pattern : out) {
    // Taken as a glob, "*.*" would ask for a dot and hide a file named README.
    if (pattern == "*.*") pattern = "*";
  }
  return out;
}

PortalOutcome RunPortalFileDialog(const FileDialogRequest& request, unsigned long attach_to, FileDialogAnswer& out) {
  Bus bus;
  // out is left untouched on unavailable, here and after Ask, so the caller can pass it on to
  // another kind of dialog.
  if (bus.get() == nullptr) return PortalOutcome::kUnavailable;
  PortalAsk ask;
  const bool save = request.kind == FileDialogKind::kSave;
  ask.method = save ? "SaveFile" : "OpenFile";
  ask.parent = PortalParentWindow(attach_to);
  ask.modal = attach_to != 0;
  ask.filters = &request.filters;
  if (!request.filters.empty()) {
    // The program counts filters from 1: with two filters, 2 becomes index 1, while 0 or 3 falls
    // back to the first filter.
    ask.current_filter = request.filterIndex >= 1 && static_cast<size_t>(request.filterIndex) <= request.filters.size()
                             ? request.filterIndex - 1
                             : 0;
  }
  const std::string file = posix::DialogNativePath(request.fileName);
  // A file name given by the program decides the folder, and initialFolder counts only without
  // one. When opening, the name itself is dropped and just its folder is used.
  if (!file.empty()) {
    std::string name;
    SplitNative(file, ask.current_folder, name);
    if (save) ask.current_name = name;
  } else {
    ask.current_folder = posix::DialogNativePath(request.initialFolder);
  }
  const PortalAnswer answer = Ask(bus.get(), ask);
  if (answer.kind == PortalAnswer::Kind::kUnavailable) return PortalOutcome::kUnavailable;
  // Clears what an earlier dialog may have left in out; the fresh answer already stands for
  // cancelled, so the cancel path below sets nothing.
  out = FileDialogAnswer{};
  if (answer.kind == PortalAnswer::Kind::kFailed || answer.response == 2) {
    out.outcome = FileDialogOutcome::kFailed;
    out.error = kFileDialogErrorDialogFailure;
    return PortalOutcome::kAnswered;
  }
  if (answer.response != 0) return PortalOutcome::kAnswered;  // cancelled
  std::string native;
  std::u16string path;
  // Only the first URI is used. A choice with no local path, such as an sftp URI, is reported as a
  // failure, not as a cancel, since the user did choose.
  if (answer.uris.empty() || !PathOfFileUri(answer.uris[0], native) ||
      !posix::ProgramPathFromNative(native.c_str(), path)) {
    out.outcome = FileDialogOutcome::kFailed;
    out.error = kFileDialogErrorDialogFailure;
    return PortalOutcome::kAnswered;
  }
  out.outcome = FileDialogOutcome::kChosen;
  out.path = std::move(path);
  // The filter the user left the dialog with, else the one the name fits.
  out.filterIndex = -1;
  // Label and patterns both have to match, because two filters may share a label. Without a
  // returned label the loop does not run.
  for (size_t i = 0; i < request.filters.size() && !answer.filter_label.empty(); ++i) {
    if (posix::DialogUtf8(request.filters[i].label) == answer.filter_label &&
        PortalPatterns(request.filters[i].patterns) == answer.filter_patterns) {
      out.filterIndex = static_cast<int32_t>(i + 1);
      break;
    }
  }
  if (out.filterIndex < 0) {
    std::string folder;
    std::string name;
    SplitNative(native, folder, name);
    out.filterIndex = posix::FilterIndexOfName(request, name);
  }
  return PortalOutcome::kAnswered;
}

PortalOutcome RunPortalFolderDialog(const FolderDialogRequest& request, unsigned long attach_to,
                                    FolderDialogAnswer& out) {
  Bus bus;
  // Checked before asking, so a chooser that cannot pick folders never shows a dialog. A version
  // that could not be read is 0 and fails here too.
  if (bus.get() == nullptr || ChooserVersion(bus.get()) < kFolderVersion) return PortalOutcome::kUnavailable;
  PortalAsk ask;
  ask.parent = PortalParentWindow(attach_to);
  ask.title = posix::DialogUtf8(request.title);
  ask.modal = attach_to != 0;
  ask.directory = true;
  ask.current_folder = posix::DialogNativePath(request.initialFolder);
  const PortalAnswer answer = Ask(bus.get(), ask);
  if (answer.kind == PortalAnswer::Kind::kUnavailable) return PortalOutcome::kUnavailable;
  out = FolderDialogAnswer{};
  // A failure and a cancel both leave the fresh answer as it is; the caller cannot tell them
  // apart.
  if (answer.kind != PortalAnswer::Kind::kResponse || answer.response != 0) return PortalOutcome::kAnswered;
  std::string native;
  std::u16string path;
  if (answer.uris.empty() || !PathOfFileUri(answer.uris[0], native)) {
    out.outcome = FolderDialogOutcome::kNoFileSystemPath;
    return PortalOutcome::kAnswered;
  }
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  // Trailing slashes are gone by now, so "/tmp/chosen/" is converted as "/tmp/chosen", while the
  // root keeps its only one.
  if (!posix::ProgramPathFromNative(native.c_str(), path)) {
    out.outcome = FolderDialogOutcome::kNoFileSystemPath;
    return PortalOutcome::kAnswered;
  }
  out.outcome = FolderDialogOutcome::kChosen;
  out.path = std::move(path);
  return PortalOutcome::kAnswered;
}

}  // namespace plat::x11
