/*
 * Plays the portal's file chooser over D-Bus for tests. The fixture writes a bus configuration,
 * starts the daemon and puts its address in the environment; the fake portal then claims the
 * portal's name on that bus and serves calls on its own thread. Each chooser request is recorded,
 * answered with its path and, unless the script is silent, followed by a Response signal on that
 * path. The script and the records are shared with the test's thread under one mutex. StartBus
 * must succeed before StartPortal is called.
 */
#pragma once
// Test support: the desktop portal's file chooser played by a fake portal of
// the test's own on a private session bus (dbus-daemon), and the fixture that
// starts that bus. Only tests include this; without dbus-daemon StartBus
// answers false and the bus tests skip.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dialogs.h"
#include "platform/posix/spawn.h"
#include "platform/testing/temp_folder.h"

namespace tintora_test {

// What the fake portal was asked, and what it answers.
struct Asked {
  std::string method;
  std::string parent;
  std::string title;
  bool modal = false;
  bool directory = false;
  // Each filter as its label and its glob patterns, in the order they were sent.
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;
  std::string current_filter;
  std::string current_folder;  // without its closing 0
  std::string current_name;
};
struct Script {
  // 0 tells the caller that the user made a choice; other values mean that none was made.
  uint32_t response = 0;
  std::vector<std::string> uris;
  std::string filter_label;  // empty: no current filter in the results
  std::vector<std::string> filter_patterns;
  // Sent in answer to each property read, whichever property the caller names.
  uint32_t version = 3;
  // When set, another client of the bus answers the request first, with
  // this file.
  std::string forged_uri;
  // When set, the portal never answers, as a chooser left open.
  bool silent = false;
};

// Reads one filter, a structure of type (sa(us)): the label, then pairs of a kind and a pattern.
// It walks with iterators of its own, so the caller's stays on the structure and the caller has to
// advance it.
inline std::vector<std::string> Globs(DBusMessageIter* structure_iter, std::string& label) {
  DBusMessageIter s;
  dbus_message_iter_recurse(structure_iter, &s);
  const char* text = nullptr;
  dbus_message_iter_get_basic(&s, &text);
  label = text;
  dbus_message_iter_next(&s);
  DBusMessageIter globs;
  dbus_message_iter_recurse(&s, &globs);
  std::vector<std::string> out;
  while (dbus_message_iter_get_arg_type(&globs) == DBUS_TYPE_STRUCT) {
    DBusMessageIter g;
    dbus_message_iter_recurse(&globs, &g);
    // The portal uses 0 for a glob and 1 for a MIME type. Starting from neither lets the check
    // pass only on a 0 that came from the message.
    dbus_uint32_t kind = 9;
    dbus_message_iter_get_basic(&g, &kind);
    EXPECT_EQ(kind, 0u) << "glob patterns";
    dbus_message_iter_next(&g);
    const char* pattern = nullptr;
    dbus_message_iter_get_basic(&g, &pattern);
    out.emplace_back(pattern);
    dbus_message_iter_next(&globs);
  }
  return out;
}

inline void AppendString(DBusMessageIter* iter, const std::string& text) {
  // libdbus wants the address of a pointer to the text, hence the local; it copies the text into
  // the message.
  const char* value = text.c_str();
  dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &value);
}

// The results' "uris" entry.
inline void AppendUris(DBusMessageIter* results, const std::vector<std::string>& uris) {
  DBusMessageIter entry;
  DBusMessageIter variant;
  DBusMessageIter list;
  // Containers open from the outside in (entry, variant, array) and must close in the reverse
  // order. While an inner one is open, only its own iterator may be appended to.
  dbus_message_iter_open_container(results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  AppendString(&entry, "uris");
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
  dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &list);
  for (const std::string& uri : uris) AppendString(&list, uri);
  dbus_message_iter_close_container(&variant, &list);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(results, &entry);
}

// A bus client with its own serving thread. When connecting, registering or claiming the name
// fails, no thread starts and Owned answers false, but the object can still be destroyed.
class FakePortal {
 public:
  explicit FakePortal(const std::string& address) : address_(address) {
    DBusError error;
    dbus_error_init(&error);
    // A private connection is not shared with other users of libdbus in this process, so the
    // destructor may close it; a shared one must not be closed by its users.
    bus_ = dbus_connection_open_private(address.c_str(), &error);
    // Each step runs only if the one before succeeded. The do-not-queue flag makes the claim fail
    // at once when the name is taken, instead of waiting in line for it.
    if (bus_ != nullptr && dbus_bus_register(bus_, &error) &&
        dbus_bus_request_name(bus_, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
      owned_ = true;
      thread_ = std::thread([this] { Serve(); });
    }
    dbus_error_free(&error);
  }
  ~FakePortal() {
    // The thread sees the flag when its current wait of up to 20 ms and any message handling end.
    // It must be joined before the connection is closed, because Serve uses the connection until
    // it returns.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (bus_ != nullptr) {
      dbus_connection_close(bus_);
      dbus_connection_unref(bus_);
    }
  }
  bool Owned() const { return owned_; }
  // Applies from the next request on; one whose script has already been copied is finished with
  // the old script.
  void SetScript(const Script& script) {
    std::lock_guard<std::mutex> guard(mutex_);
    script_ = script;
  }
  std::vector<Asked> Requests() {
    // The lock covers the copying, so the test can look through its own list while the portal goes
    // on recording.
    std::lock_guard<std::mutex> guard(mutex_);
    return asked_;
  }
  // The requests the caller closed, by their paths.
  std::vector<std::string> Closed() {
    std::lock_guard<std::mutex> guard(mutex_);
    return closed_;
  }

 private:
  void Serve() {
    // Waits up to 20 ms for traffic and answers false once the connection is closed, which ends
    // the thread. It dispatches nothing; messages are taken from the queue below.
    while (!stop_ && dbus_connection_read_write(bus_, 20)) {
      // A popped message belongs to this loop, which releases it at the end of each turn. Messages
      // of other kinds, such as the bus's own signals, are dropped unanswered.
      while (DBusMessage* m = dbus_connection_pop_message(bus_)) {
        if (dbus_message_is_method_call(m, "org.freedesktop.DBus.Properties", "Get")) {
          DBusMessage* reply = dbus_message_new_method_return(m);
          DBusMessageIter args;
          DBusMessageIter variant;
          dbus_message_iter_init_append(reply, &args);
          dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, "u", &variant);
          dbus_uint32_t version = 0;
          {
            std::lock_guard<std::mutex> guard(mutex_);
            version = script_.version;
          }
          dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &version);
          dbus_message_iter_close_container(&args, &variant);
          dbus_connection_send(bus_, reply, nullptr);
          dbus_message_unref(reply);
        } else if (dbus_message_is_method_call(m, "org.freedesktop.portal.FileChooser", "OpenFile") ||
                   dbus_message_is_method_call(m, "org.freedesktop.portal.FileChooser", "SaveFile")) {
          Answer(m);
        } else if (dbus_message_is_method_call(m, "org.freedesktop.portal.Request", "Close")) {
          std::lock_guard<std::mutex> guard(mutex_);
          // A Close call is addressed to the request's object, so its path tells which request was
          // closed.
          closed_.push_back(dbus_message_get_path(m));
        }
        dbus_message_unref(m);
      }
      dbus_connection_flush(bus_);
    }
  }

  // Reads the arguments in their fixed order (parent, title, options), records them, and replies
  // with the request's path. The outcome goes separately as a signal, since a real chooser is
  // still open when the method returns.
  void Answer(DBusMessage* call) {
    Asked asked;
    asked.method = dbus_message_get_member(call);
    std::string token;
    DBusMessageIter args;
    dbus_message_iter_init(call, &args);
    const char* text = nullptr;
    // The pointer leads into the message's own memory, so the text is copied into a string before
    // the variable is reused or the message released.
    dbus_message_iter_get_basic(&args, &text);
    asked.parent = text;
    dbus_message_iter_next(&args);
    dbus_message_iter_get_basic(&args, &text);
    asked.title = text;
    dbus_message_iter_next(&args);
    DBusMessageIter dict;
    dbus_message_iter_recurse(&args, &dict);
    while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
      DBusMessageIter entry;
      DBusMessageIter value;
      dbus_message_iter_recurse(&dict, &entry);
      const char* key = nullptr;
      dbus_message_iter_get_basic(&entry, &key);
      dbus_message_iter_next(&entry);
      // Option values are wrapped in variants, so one more level has to be entered before a value
      // can be read.
      dbus_message_iter_recurse(&entry, &value);
      const std::string k = key;
      if (k == "handle_token") {
        dbus_message_iter_get_basic(&value, &text);
        token = text;
      } else if (k == "modal" || k == "directory") {
        dbus_bool_t b = FALSE;
        dbus_message_iter_get_basic(&value, &b);
        (k == "modal" ? asked.modal : asked.directory) = b != 0;
      } else if (k == "filters") {
        DBusMessageIter list;
        dbus_message_iter_recurse(&value, &list);
        while (dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT) {
          std::string label;
          std::vector<std::string> globs = Globs(&list, label);
          asked.filters.emplace_back(label, globs);
          dbus_message_iter_next(&list);
        }
      } else if (k == "current_filter") {
        // Only the label is kept; the patterns are dropped, though Globs still checks their kinds.
        Globs(&value, asked.current_filter);
      } else if (k == "current_name") {
        dbus_message_iter_get_basic(&value, &text);
        asked.current_name = text;
      } else if (k == "current_folder") {
        // The folder comes as bytes, not as a string, because a path need not be UTF-8. For /tmp,
        // five bytes arrive with the closing 0, and the first four are kept.
        DBusMessageIter bytes;
        dbus_message_iter_recurse(&value, &bytes);
        const char* data = nullptr;
        int count = 0;
        dbus_message_iter_get_fixed_array(&bytes, &data, &count);
        EXPECT_GT(count, 0);
        if (count > 0) {
          EXPECT_EQ(data[count - 1], 0) << "a path ends with a 0";
          asked.current_folder.assign(data, static_cast<size_t>(count - 1));
        }
      }
      dbus_message_iter_next(&dict);
    }
    Script script;
    {
      // Recording happens before the reply is sent, so a caller that has its reply can count on
      // the request being in Requests. Copying the script lets the rest run without the lock.
      std::lock_guard<std::mutex> guard(mutex_);
      asked_.push_back(asked);
      script = script_;
    }
    // The request's path as the portal makes it: the caller can listen first.
    std::string sender = dbus_message_get_sender(call) + 1;
    // An object path allows neither colons nor dots. A sender of :1.42 lost its colon above and
    // becomes 1_42 here, so the token t gives a path ending in request/1_42/t.
    for (char& c : sender) {
      if (c == '.') c = '_';
    }
    const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    DBusMessage* reply = dbus_message_new_method_return(call);
    const char* handle = path.c_str();
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
    dbus_connection_send(bus_, reply, nullptr);
    dbus_message_unref(reply);
    // Forge flushes its signal before the true response is built. Both carry the same path, so the
    // caller can tell them apart only by their sender.
    if (!script.forged_uri.empty()) Forge(path, dbus_message_get_sender(call), script.forged_uri);
    // The caller already has its path and the request is recorded; only the outcome is withheld,
    // so a later Close still shows up in Closed.
    if (script.silent) return;

    DBusMessage* response = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
    // Addressed to the caller alone; a signal without a destination would be broadcast to clients
    // with a matching rule.
    dbus_message_set_destination(response, dbus_message_get_sender(call));
    DBusMessageIter out;
    DBusMessageIter results;
    dbus_message_iter_init_append(response, &out);
    dbus_uint32_t code = script.response;
    dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &code);
    dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &results);
    AppendUris(&results, script.uris);
    // Adds the chosen filter in the same shape that Globs reads, with kind 0 for each pattern.
    if (!script.filter_label.empty()) {
      DBusMessageIter entry;
      DBusMessageIter variant;
      DBusMessageIter structure;
      DBusMessageIter globs;
      dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      AppendString(&entry, "current_filter");
      dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "(sa(us))", &variant);
      dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &structure);
      AppendString(&structure, script.filter_label);
      dbus_message_iter_open_container(&structure, DBUS_TYPE_ARRAY, "(us)", &globs);
      for (const std::string& pattern : script.filter_patterns) {
        DBusMessageIter glob;
        dbus_uint32_t kind = 0;
        dbus_message_iter_open_container(&globs, DBUS_TYPE_STRUCT, nullptr, &glob);
        dbus_message_iter_append_basic(&glob, DBUS_TYPE_UINT32, &kind);
        AppendString(&glob, pattern);
        dbus_message_iter_close_container(&globs, &glob);
      }
      dbus_message_iter_close_container(&structure, &globs);
      dbus_message_iter_close_container(&variant, &structure);
      dbus_message_iter_close_container(&entry, &variant);
      dbus_message_iter_close_container(&results, &entry);
    }
    dbus_message_iter_close_container(&out, &results);
    dbus_connection_send(bus_, response, nullptr);
    dbus_message_unref(response);
  }

  // The request's answer, choosing the file, sent by a client that is not the
  // portal.
  void Forge(const std::string& path, const char* destination, const std::string& uri) {
    DBusError error;
    dbus_error_init(&error);
    // A second connection gets a unique name of its own from the bus, and that name is what the
    // receiver sees as the sender.
    DBusConnection* other = dbus_connection_open_private(address_.c_str(), &error);
    if (other != nullptr && dbus_bus_register(other, &error)) {
      DBusMessage* response = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
      dbus_message_set_destination(response, destination);
      DBusMessageIter out;
      DBusMessageIter results;
      dbus_message_iter_init_append(response, &out);
      dbus_uint32_t code = 0;
      dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &code);
      dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &results);
      AppendUris(&results, {uri});
      dbus_message_iter_close_container(&out, &results);
      dbus_connection_send(other, response, nullptr);
      // Sending may only queue the signal, so it has to be written out before the connection is
      // closed below.
      dbus_connection_flush(other);
      dbus_message_unref(response);
    }
    if (other != nullptr) {
      dbus_connection_close(other);
      dbus_connection_unref(other);
    }
    dbus_error_free(&error);
  }

  std::string address_;
  DBusConnection* bus_ = nullptr;
  bool owned_ = false;
  // Written by the destroying thread and read by the serving one without the mutex, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Guards script_, closed_ and asked_. The address is fixed in the constructor and is read
  // without it.
  std::mutex mutex_;
  Script script_;
  std::vector<std::string> closed_;
  std::vector<Asked> asked_;
};

// A session bus of the test's own, with no services to start.
class PortalTest : public ::testing::Test {
 protected:
  // Both variables go, because libdbus can find the desktop's bus through the runtime folder when
  // no address is set. The optionals tell a variable that was unset from one that was empty, so
  // TearDown can restore either.
  void SetUp() override {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr) saved_address_ = address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr) saved_runtime_ = runtime;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    // The portal ends first, while the bus its thread talks to is still running.
    portal_.reset();
    // The id stays -1 until a daemon is started, and kill with -1 would signal every process the
    // user may signal. Waiting afterwards reaps the child.
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      int status = 0;
      waitpid(daemon_, &status, 0);
    }
    if (saved_address_) setenv("DBUS_SESSION_BUS_ADDRESS", saved_address_->c_str(), 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (saved_runtime_) setenv("XDG_RUNTIME_DIR", saved_runtime_->c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
  }

  // True with the bus's address in the environment.
  bool StartBus() {
    if (plat::posix::FindInPath("dbus-daemon").empty()) return false;
    const std::filesystem::path config = folder_.root() / "bus.conf";
    address_ = "unix:path=" + (folder_.root() / "bus").string();
    // The policy lets any client own any name and send to any other, which the portal's claim and
    // the forged answer both need. No service folders are listed, so the bus starts no programs
    // itself.
    std::ofstream(config) << "<busconfig><type>session</type><listen>" << address_
                          << "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    // The daemon prints its address once it is listening, so reading that line from the pipe also
    // waits until clients can connect.
    int fds[2];
    if (pipe(fds) != 0) return false;
    const int spawned = plat::posix::SpawnProgram(
        {"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile", "--print-address=1"}, fds[1],
        &daemon_);
    // With this process's write end closed, the read below meets the end of the pipe if the daemon
    // exits without printing, instead of waiting forever.
    close(fds[1]);
    std::string line;
    char c = 0;
    while (spawned == 0 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    if (spawned != 0 || line.empty()) return false;
    setenv("DBUS_SESSION_BUS_ADDRESS", line.c_str(), 1);
    // The printed address replaces the one asked for, as the daemon may add to it, for example its
    // identifier.
    address_ = line;
    return true;
  }
  bool StartPortal() {
    // Uses the address that StartBus left; the result is false when the portal's name could not be
    // claimed.
    portal_.emplace(address_);
    return portal_->Owned();
  }

  TempFolder folder_{"portal"};
  std::optional<std::string> saved_address_;
  std::optional<std::string> saved_runtime_;
  std::string address_;
  pid_t daemon_ = -1;
  std::optional<FakePortal> portal_;
};

inline plat::FileDialogRequest OpenRequest(const std::filesystem::path& folder) {
  plat::FileDialogRequest request;
  // The first filter holds two patterns in one string, parted by a semicolon and a space, whereas
  // the portal's filters carry each pattern separately.
  request.filters = {{u"Images", u"*.png; *.jpg"}, {u"All files", u"*.*"}};
  request.filterIndex = 2;
  request.initialFolder = ProgramPath(folder.string());
  return request;
}

}  // namespace tintora_test
