// The clipboard against another program: xclip on the private Xvfb display
// that tools/with_xvfb.sh starts. Without a display or xclip every test skips.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/backend.h"
#include "platform/clipboard.h"
#include "platform/testing/selection_answer.h"
#include "platform/x11/x11_clipboard.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each UTF-16 unit becomes two bytes, low byte first, followed by a two-byte zero terminator:
// U+20AC gives AC 20. An empty string still yields the two zero bytes, and the size checks of the
// tests count the terminator in.
Bytes UnicodeText(const std::u16string& text) {
  Bytes bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// What xclip prints for a target of the clipboard.
Bytes XclipOut(const std::string& target) {
  // The single quotes keep names such as "Rich Text Format" and "text/plain;charset=utf-8" whole;
  // bare, the shell would split them at the spaces or end the command at the semicolon.
  const std::string command = "xclip -o -selection clipboard -t '" + target + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  Bytes out;
  // A pipe that cannot be opened looks to the caller like an xclip that printed nothing: both are
  // an empty result.
  if (pipe == nullptr) return out;
  unsigned char buffer[65536];
  size_t count = 0;
  while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.insert(out.end(), buffer, buffer + count);
  // Waits for xclip to end; its exit status is dropped, so a refused target shows up as no output.
  pclose(pipe);
  return out;
}

// An owner of the clipboard on a connection of its own that offers text and
// sends it in pieces, each `piece` bytes long and `pause` after the last was
// taken, and never the empty last one; it gives up after eight seconds.
class EndlessOwner {
 public:
  // The selection is taken and the server has caught up with XSync before the thread starts, so a
  // paste right after construction meets this owner. From then until the join only Run makes Xlib
  // calls on display_.
  EndlessOwner(size_t piece, std::chrono::milliseconds pause) : piece_(piece), pause_(pause) {
    display_ = XOpenDisplay(nullptr);
    // No thread is started here, and the destructor returns early for the same null, since joining
    // a thread that never ran would throw.
    if (display_ == nullptr) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), window_, CurrentTime);
    XSync(display_, False);
    thread_ = std::thread([this] { Run(); });
  }
  ~EndlessOwner() {
    if (display_ == nullptr) return;
    // The flag has to be set before the join, or Run would go on to its own deadline. Window and
    // connection go last because Run uses both until it returns.
    stop_ = true;
    thread_.join();
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  bool Ready() const { return display_ != nullptr; }

 private:
  // Plays the sending side of an INCR transfer: the request is answered with an INCR property, and
  // from then on each deletion of that property by the reader calls for the next piece. An empty
  // piece would end the transfer, and as none is sent the reader must stop by itself. One transfer
  // is tracked at a time; a later text request replaces it.
  void Run() {
    const Atom incr = XInternAtom(display_, "INCR", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    const Atom targets = XInternAtom(display_, "TARGETS", False);
    const std::vector<unsigned char> data(piece_, 'x');
    Window requestor = 0;
    Atom property = None;
    // Later than the five seconds the test allows the paste, so a paste that merely waits for this
    // owner to give up fails the test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == SelectionRequest) {
          const XSelectionRequestEvent& request = event.xselectionrequest;
          // None stays the answer for a target other than the two below, which in the selection
          // protocol means a refusal.
          Atom answer = None;
          if (request.target == targets) {
            // Format 32 data is handed to Xlib as an array of longs, which is the size of an Atom,
            // so the array can be passed as it is.
            const Atom offered[] = {targets, utf8};
            XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            answer = request.property;
          } else if (request.target == utf8) {
            // Has to come before the answer: deletions on the reader's window are reported only to
            // clients that selected them, and the first one, of the INCR property itself, starts
            // the pieces.
            XSelectInput(display_, request.requestor, PropertyChangeMask);
            // By convention the INCR property holds a lower bound of the total size in bytes. It
            // is a long because format 32 takes longs, even for a single item.
            const long size = 1 << 20;
            XChangeProperty(display_, request.requestor, request.property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            answer = request.property;
            requestor = request.requestor;
            property = request.property;
          }
          plat::testing::AnswerSelectionRequest(display_, request, answer);
          XFlush(display_);
        } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
                   event.xproperty.window == requestor && event.xproperty.atom == property) {
          // The wait lies between the reader's taking of one piece and the arrival of the next, so
          // the pause sets the pace of the whole transfer.
          std::this_thread::sleep_for(pause_);
          XChangeProperty(display_, requestor, property, utf8, 8, PropModeReplace, data.data(),
                          static_cast<int>(data.size()));
          XFlush(display_);
        }
      }
      // Keeps the polling from spinning while no event is there.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  size_t piece_;
  std::chrono::milliseconds pause_;
  Display* display_ = nullptr;
  Window window_ = 0;
  // Written by the destructor's thread and read by Run, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Each test starts on the X11 backend with a cleared clipboard and leaves the headless backend
// behind, so no selection carries over from one test to the next.
class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip returns from SetUp at once, before the backend is switched, and the test body does
    // not run.
    if (!plat::DisplayAvailable()) GTEST_SKIP() << "no X display (is Xvfb installed?)";
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip is not installed";
    plat::SelectBackend(plat::Backend::kX11);
    rich_text_ = plat::RegisterClipboardFormat(u"Rich Text Format");
    ASSERT_TRUE(plat::ClearClipboard());
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when the X11 backend may never have been selected
    // and there is nothing to undo.
    if (plat::CurrentBackend() != plat::Backend::kX11) return;
    // Taking the selection back ends any xclip still serving it.
    (void)plat::ClearClipboard();
    plat::x11::StopClipboard();
    plat::SelectBackend(plat::Backend::kHeadless);
  }

  // xclip takes the selection with the file's bytes as the target; then we
  // wait until the clipboard offers the format (xclip forks before it owns).
  void XclipIn(const Bytes& data, const std::string& target, plat::ClipboardFormat format) {
    // Until the selection is xclip's our own content would answer.
    ASSERT_TRUE(plat::ClearClipboard());
    // A writable array, because mkstemp puts the name it chose in place of the X's, and the
    // command below uses that name.
    char path[] = "/tmp/tintora_clipXXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    FILE* file = fdopen(descriptor, "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(data.data(), 1, data.size(), file), data.size());
    // Closing writes out what stdio still buffers; xclip would otherwise find the file short or
    // empty.
    fclose(file);
    const std::string command =
        "xclip -i -selection clipboard -t '" + target + "' " + path + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    bool offered = false;
    // A hundred tries 30 ms apart, so about three seconds besides the time of the queries
    // themselves.
    for (int i = 0; i < 100 && !offered; ++i) {
      offered = plat::IsClipboardFormatAvailable(format);
      if (!offered) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // Removed ahead of the assertion, so the file goes even when the format never turned up.
    std::remove(path);
    ASSERT_TRUE(offered) << target;
  }

  plat::ClipboardFormat rich_text_ = 0;
};

TEST_F(X11ClipboardTest, TextGoesOutAsUtf8AndLatin1AndTargetsListIt) {
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardUnicodeText, UnicodeText(u"Gr\u00fc\u00dfe \u20ac \u65e5")}}));
  const Bytes utf8 = XclipOut("UTF8_STRING");
  // The literal is split after \x9f because a following "e" would be read as one more hex digit.
  EXPECT_EQ(std::string(utf8.begin(), utf8.end()), "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xe6\x97\xa5");
  const Bytes mime = XclipOut("text/plain;charset=utf-8");
  EXPECT_EQ(mime, utf8);
  const Bytes latin1 = XclipOut("STRING");
  // Latin-1 has the codes FC and DF for the two German letters but none for the euro sign or
  // U+65E5, so each of those becomes a question mark.
  EXPECT_EQ(std::string(latin1.begin(), latin1.end()), "Gr\xfc\xdf" "e ? ?");
  const Bytes targets = XclipOut("TARGETS");
  const std::string listed(targets.begin(), targets.end());
  EXPECT_NE(listed.find("UTF8_STRING"), std::string::npos);
  EXPECT_NE(listed.find("TARGETS"), std::string::npos);
  EXPECT_EQ(listed.find("image/png"), std::string::npos);
}

TEST_F(X11ClipboardTest, TextComesInFromAnotherProgram) {
  const std::string text = "caf\xc3\xa9 \xe2\x82\xac";
  XclipIn(Bytes(text.begin(), text.end()), "UTF8_STRING", plat::kClipboardUnicodeText);
  Bytes out;
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardUnicodeText, out), plat::ClipboardRead::kOk);
  // The two UTF-8 bytes C3 A9 arrive as the one unit E9 00, and the terminator is there although
  // xclip sent none: six characters give 14 bytes.
  EXPECT_EQ(out, UnicodeText(u"caf\u00e9 \u20ac"));
  EXPECT_FALSE(plat::IsClipboardFormatAvailable(plat::kClipboardDibV5));
  // An owner that answers but lacks the format reads as kAbsent, unlike the silent owner further
  // down, which gives kFailed.
  EXPECT_EQ(plat::GetClipboardData(rich_text_, out), plat::ClipboardRead::kAbsent);
}

TEST_F(X11ClipboardTest, RichTextTravelsAsTextRtfBothWays) {
  const std::string rtf = "{\\rtf1\\ansi {\\b bold} text}";
  Bytes ours(rtf.begin(), rtf.end());
  ours.push_back(0);
  ASSERT_TRUE(plat::SetClipboard({{rich_text_, ours}, {plat::kClipboardUnicodeText, UnicodeText(u"bold text")}}));
  const Bytes out = XclipOut("text/rtf");
  EXPECT_EQ(std::string(out.begin(), out.end()), rtf);  // without our terminator
  // Under the format's own name the bytes go out unchanged, terminator included.
  const Bytes named = XclipOut("Rich Text Format");
  EXPECT_EQ(named, ours);

  XclipIn(Bytes(rtf.begin(), rtf.end()), "text/rtf", rich_text_);
  Bytes in;
  ASSERT_EQ(plat::GetClipboardData(rich_text_, in), plat::ClipboardRead::kOk);
  EXPECT_EQ(in, ours);  // a terminator is added for the reader
}

// A 2 x 1 bitmap in the layout the program copies: bit fields, bottom-up rows.
Bytes TinyDib() {
  // A 124-byte header and two pixels of four bytes, 132 bytes in all; whatever is not set below
  // stays zero.
  Bytes dib(124 + 8, 0);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, 124);
  put(4, 2);
  put(8, 1);
  dib[12] = 1;
  dib[14] = 32;
  put(16, 3);
  put(20, 8);
  // Masks for red, green, blue and alpha. Through them the first pixel, 0xFFFF0000, is opaque red
  // and the second, 0x800000FF, half-transparent blue.
  put(40, 0x00FF0000);
  put(44, 0x0000FF00);
  put(48, 0x000000FF);
  put(52, 0xFF000000);
  put(124, 0xFFFF0000);
  put(128, 0x800000FF);
  return dib;
}

TEST_F(X11ClipboardTest, PicturesGoOutAsPngAndBmpAndComeInAsPng) {
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardDibV5, TinyDib()}}));
  const Bytes png = XclipOut("image/png");
  // Makes sure the header bytes read below exist. The height is a big-endian number at offset 20,
  // so its lowest byte is at 23.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(png[20 + 3], 1);  // height 1 in the PNG header
  const Bytes bmp = XclipOut("image/bmp");
  // A BMP file is the bitmap behind a 14-byte file header: 14 + 132 = 146 bytes.
  ASSERT_EQ(bmp.size(), 14 + TinyDib().size());
  EXPECT_EQ(bmp[0], 'B');

  XclipIn(png, "image/png", plat::kClipboardDibV5);
  Bytes dib;
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardDibV5, dib), plat::ClipboardRead::kOk);
  // The picture is not decoded on the way in: the PNG bytes lie unchanged behind the first 136
  // bytes.
  ASSERT_EQ(dib.size(), 136 + png.size());
  EXPECT_EQ(dib[16], 5);  // compression: PNG
  EXPECT_EQ(dib[4], 2);
  EXPECT_TRUE(std::equal(png.begin(), png.end(), dib.begin() + 136));
}

TEST_F(X11ClipboardTest, LargeTextTravelsInPiecesBothWays) {
  std::u16string text;
  for (int i = 0; i < 600000; ++i) text.push_back(static_cast<char16_t>(u'a' + i % 26));
  text += u"\u20ac end";
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardUnicodeText, UnicodeText(text)}}));
  const Bytes out = XclipOut("UTF8_STRING");
  // The letters take one byte each, the euro sign three and " end" four, which makes the 7.
  // Comparing the tail shows that the last piece arrived too.
  ASSERT_EQ(out.size(), 600000u + 7u);
  EXPECT_EQ(std::string(out.end() - 7, out.end()), "\xe2\x82\xac end");

  Bytes big(3 * 1024 * 1024, 'x');
  big.back() = 'y';
  XclipIn(big, "UTF8_STRING", plat::kClipboardUnicodeText);
  Bytes in;
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardUnicodeText, in), plat::ClipboardRead::kOk);
  // One unit for each of the 3145728 characters and one for the terminator, two bytes each:
  // 6291458. The low byte of the last character is therefore four from the end.
  ASSERT_EQ(in.size(), (big.size() + 1) * 2);
  EXPECT_EQ(in[in.size() - 4], 'y');
}

TEST_F(X11ClipboardTest, ClearingLeavesNothingOffered) {
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardUnicodeText, UnicodeText(u"gone")}}));
  ASSERT_TRUE(plat::ClearClipboard());
  EXPECT_FALSE(plat::IsClipboardFormatAvailable(plat::kClipboardUnicodeText));
  EXPECT_TRUE(XclipOut("UTF8_STRING").empty());
}

TEST_F(X11ClipboardTest, AnOwnerThatNeverAnswersFailsThePasteInAboutASecond) {
  // A second connection makes this owner a different client from the clipboard under test.
  Display* silent = XOpenDisplay(nullptr);
  ASSERT_NE(silent, nullptr);
  const Window window = XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(silent, "CLIPBOARD", False);
  XSetSelectionOwner(silent, clipboard, window, CurrentTime);
  // The server must have handled the change of owner before the paste begins on the other
  // connection.
  XSync(silent, False);
  ASSERT_EQ(XGetSelectionOwner(silent, clipboard), window);
  // The owner reads none of its requests.
  const auto start = std::chrono::steady_clock::now();
  // A marker value: a failed read has to leave the caller's buffer as it was.
  Bytes out = {7};
  EXPECT_EQ(plat::GetClipboardData(plat::kClipboardUnicodeText, out), plat::ClipboardRead::kFailed);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(out, Bytes{7});
  // The lower bound tells a real wait from an immediate failure; the upper one is wide so that a
  // slow machine still passes.
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::milliseconds(5000));
  // Taking the clipboard back works as ever.
  EXPECT_TRUE(plat::SetClipboard({{plat::kClipboardUnicodeText, UnicodeText(u"back")}}));
  // Only now, so that the clipboard above was taken back from an owner that still existed.
  XDestroyWindow(silent, window);
  XCloseDisplay(silent);
}

// A transfer in pieces that never ends, by many pieces or by slow ones,
// fails the paste once it passes its size or its time.
TEST_F(X11ClipboardTest, AnEndlessTransferInPiecesFailsThePasteAtItsLimits) {
  plat::x11::SetClipboardTransferLimitsForTesting(1500, 1 << 20);
  struct Case {
    size_t piece;
    int pause_ms;
  };
  // The first case meets the size limit: 16 pieces of 65536 bytes are 1 << 20, with some 80 ms of
  // pauses. The second can only meet the time limit, since five seconds hold at most about 25
  // pieces, 400 bytes.
  for (const Case c : {Case{65536, 5}, Case{16, 200}}) {
    // Made anew for each case; its destructor joins the thread and gives up the window before the
    // next owner takes the selection.
    EndlessOwner owner(c.piece, std::chrono::milliseconds(c.pause_ms));
    ASSERT_TRUE(owner.Ready());
    const auto start = std::chrono::steady_clock::now();
    Bytes out = {7};
    EXPECT_EQ(plat::GetClipboardData(plat::kClipboardUnicodeText, out), plat::ClipboardRead::kFailed) << c.piece;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000)) << c.piece;
    EXPECT_EQ(out, Bytes{7});
  }
  // The limits are not part of the fixture, so the test sets them back itself.
  plat::x11::SetClipboardTransferLimitsForTesting(0, 0);
}

}  // namespace
