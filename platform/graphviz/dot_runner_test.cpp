/*
 * Checks the runner against two kinds of dot: the real one, for what it draws and which files it
 * refuses to load, and shell scripts in its place, for arguments, environment, limits and
 * clean-up. The scripts leave what they saw in files of the fixture's folder, which outlives the
 * runner's private directory, and the tests read them back after the run. The expected picture
 * size comes from a separate call of the real dot.
 */
#include "platform/graphviz/dot_runner.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which the time-out test takes as the sign
// that a process is gone.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DotRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty m_dir.
        ASSERT_TRUE(m_folder.Ok());
        m_dir = m_folder.Root();
    }

    // A stand-in for dot: a shell script with the given body.
    std::string FakeDot(const std::string& body) {
        // The name is the same at each call, so a new script replaces the one before. The unnamed
        // stream closes the file at the end of its statement; a script still open for writing
        // could be refused as busy when it is started.
        const fs::path path = m_dir / "fake-dot";
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    void RequireJpegDot() {
        CNBDotRunner probe;
        if (!probe.HasJpegOutput()) {
            GTEST_SKIP() << "/usr/bin/dot is missing or lists no jpg output format "
                            "(install graphviz with its gd plugin)";
        }
    }

    NBTempFolder m_folder;
    fs::path m_dir;
};

constexpr const char* kSmallWorkflow =
    "digraph finite_state_machine {\r\n"
    "\tnode [shape=box, color=springgreen3, width=.75, height=.75, fontsize=10, "
    "style=rounded, peripheries=2]; \"Open\";\r\n"
    "\trankdir=LR;\r\n"
    "\t\"Open\" -> \"Closed\" [label = \"Fix\", fontsize=10, color=firebrick];\r\n"
    "\t\"Closed\" -> \"Open\" [label = \"Re-open \xe9t\xe9\", fontsize=10, "
    "color=darkgoldenrod3];\r\n"
    "}";

// Width and height from a JPEG's start-of-frame segment; 0 x 0 without one.
std::pair<int, int> JpegSize(const std::string& jpeg) {
    // char may be signed, and a byte such as 0xFF would then be negative in the comparisons and
    // shifts below.
    auto byte = [&](size_t at) { return static_cast<uint8_t>(jpeg[at]); };
    // Starts after the two-byte start marker and steps from segment to segment. The big-endian
    // length counts its own two bytes but not the marker's, hence the extra 2: a length of 16 at
    // offset 2 leads to offset 20. The bound keeps at + 8, the last byte read, inside the string.
    for (size_t at = 2; at + 9 <= jpeg.size() && byte(at) == 0xFF;
         at += 2 + (byte(at + 2) << 8 | byte(at + 3))) {
        const uint8_t marker = byte(at + 1);
        // C4, C8 and CC lie in the range of the frame markers but do not start a frame. In a frame
        // segment the height comes first, at offsets 5 and 6, and the width after it, so the pair
        // is built in reverse order.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            return {byte(at + 7) << 8 | byte(at + 8), byte(at + 5) << 8 | byte(at + 6)};
        }
    }
    return {0, 0};
}

// The picture size dot gives a graph: its plain form's size in inches, plus
// the 4-point pad on each side, at 96 dots an inch.
std::pair<int, int> PictureSizeOf(const fs::path& graph) {
    const std::string command = "/usr/bin/dot -Tplain '" + graph.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    double scale = 0, width = -1, height = -1;
    // The plain form opens with a line of the word graph, the scale, the width and the height.
    // Without all three numbers both sizes become -1, which pixels turns into -85, so the caller's
    // check for a positive width fails.
    if (pipe == nullptr || fscanf(pipe, "graph %lf %lf %lf", &scale, &width, &height) != 3) {
        width = height = -1;
    }
    if (pipe != nullptr) {
        pclose(pipe);
    }
    auto pixels = [](double inches) {
        // Two inches are 144 points, 152 with both pads, and 152 * 96 / 72 rounds to 203 pixels.
        return static_cast<int>(std::lround((inches * 72 + 8) * 96 / 72));
    };
    return {pixels(width), pixels(height)};
}

TEST_F(DotRunnerTest, RendersWorkflowGraphToJpeg) {
    RequireJpegDot();
    CNBDotRunner runner;
    std::string jpeg;
    ASSERT_EQ(runner.RenderJpeg(kSmallWorkflow, jpeg), CNBDotRunner::Status::Ok)
        << runner.GetErrorText();
    ASSERT_GE(jpeg.size(), 3u);
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");

    // The picture is of this graph: two states side by side, as dot lays them out.
    const fs::path graph = m_dir / "workflow.gv";
    std::ofstream(graph, std::ios::binary) << kSmallWorkflow;
    const auto [width, height] = JpegSize(jpeg);
    const auto [wantWidth, wantHeight] = PictureSizeOf(graph);
    ASSERT_GT(wantWidth, 0) << "dot -Tplain gave no graph size";
    EXPECT_NEAR(width, wantWidth, 1);
    EXPECT_NEAR(height, wantHeight, 1);
    EXPECT_GT(width, 2 * height) << "left to right";

    // Every state and transition label reached dot.
    std::string canon;
    ASSERT_EQ(runner.Render(kSmallWorkflow, CNBDotRunner::Format::Canon, canon),
              CNBDotRunner::Status::Ok);
    // The last text stops before the \xe9 bytes, which are not valid UTF-8 here, so the check does
    // not depend on how dot writes them out.
    for (const char* label : {"Open", "Closed", "label=Fix", "label=\"Re-open "}) {
        EXPECT_NE(canon.find(label), std::string::npos) << label << "\n" << canon;
    }
}

// The image is a FIFO: had dot opened it, it would block until the time-out.
TEST_F(DotRunnerTest, GraphNamingAnImageFileDoesNotReadIt) {
    RequireJpegDot();
    const fs::path image = m_dir / "secret.png";
    ASSERT_EQ(mkfifo(image.c_str(), 0600), 0);
    CNBDotRunner::Settings settings;
    settings.m_nTimeoutMs = 20000;
    CNBDotRunner runner(settings);
    const std::string text = "digraph g { a [image=\"" + image.string() +
                             "\"]; b [shape=epsf, shapefile=\"" + image.string() + "\"]; a -> b; }";
    std::string jpeg;
    EXPECT_EQ(runner.RenderJpeg(text, jpeg), CNBDotRunner::Status::Ok) << runner.GetErrorText();
    // The message shows that dot met the attributes and refused them; a good status alone would
    // also fit a dot that overlooked them.
    EXPECT_NE(runner.GetErrorText().find("file loading is disabled"), std::string::npos)
        << runner.GetErrorText();
}

TEST_F(DotRunnerTest, CanonShowsWhatDotUnderstood) {
    RequireJpegDot();
    CNBDotRunner runner;
    std::string canon;
    // The escaped quotes belong to the label, so its value runs on to "any file" and a has no
    // image attribute. Had dot ended the string at the first of them, the output would hold image=
    // followed directly by a quote, which the last check looks for.
    ASSERT_EQ(runner.Render("digraph g { a [label=\"x\\\" ]; image=\\\"any file\"]; }",
                            CNBDotRunner::Format::Canon, canon),
              CNBDotRunner::Status::Ok);
    EXPECT_NE(canon.find("label=\"x\\\" ]; image=\\\"any file\""), std::string::npos) << canon;
    EXPECT_EQ(canon.find("image=\"any"), std::string::npos) << canon;
}

// The fake records what it was given, then writes a picture.
TEST_F(DotRunnerTest, RunsWithArgumentVectorPrivateDirectoryAndMinimalEnvironment) {
    // $2 and $4 are the text and picture paths, so the script depends on the order format, text,
    // -o, picture. The arguments are written one to a line for the getline calls below.
    const std::string dot = FakeDot("env > '" + (m_dir / "env").string() +
                                    "'\n"
                                    "for a in \"$@\"; do echo \"$a\"; done > '" +
                                    (m_dir / "args").string() +
                                    "'\n"
                                    "stat -c %a . > '" +
                                    (m_dir / "mode").string() +
                                    "'\n"
                                    "cp \"$2\" '" +
                                    (m_dir / "text").string() +
                                    "'\n"
                                    "printf 'JPEG' > \"$4\"\n");
    // The private directory goes into $TMPDIR.
    NBTempFolder systemTemp;
    ASSERT_TRUE(systemTemp.Ok());
    NBScopedEnv tmpdir("TMPDIR", systemTemp.Root());
    // Set in the test's own process so that its absence from the script's environment shows that
    // nothing is inherited.
    setenv("GV_FILE_PATH", "/", 1);
    CNBDotRunner::Settings settings;
    settings.m_strDotPath = dot;
    CNBDotRunner runner(settings);
    std::string picture;
    const CNBDotRunner::Status status =
        runner.RenderJpeg("digraph g { \"caf\xc3\xa9 \xe2\x82\xac\" }", picture);
    // Removed before the status is asserted, because a failed ASSERT leaves the function and the
    // variable would stay set for later tests.
    unsetenv("GV_FILE_PATH");
    ASSERT_EQ(status, CNBDotRunner::Status::Ok);
    EXPECT_EQ(picture, "JPEG");

    const std::string env = ReadFile(m_dir / "env");
    EXPECT_NE(env.find("SERVER_NAME="), std::string::npos) << env;
    EXPECT_EQ(env.find("GV_FILE_PATH"), std::string::npos) << env;
    EXPECT_EQ(env.find("HOME="), std::string::npos) << env;

    std::istringstream args(ReadFile(m_dir / "args"));
    std::string format, textPath, flag, picturePath;
    std::getline(args, format);
    std::getline(args, textPath);
    std::getline(args, flag);
    std::getline(args, picturePath);
    EXPECT_EQ(format, "-Tjpg");
    EXPECT_EQ(flag, "-o");
    EXPECT_EQ(picturePath, textPath + ".jpg");
    EXPECT_EQ(fs::path(textPath).parent_path().parent_path(), systemTemp.Root());
    EXPECT_FALSE(fs::exists(fs::path(textPath).parent_path())) << "private directory left behind";

    EXPECT_EQ(ReadFile(m_dir / "mode"), "700\n");
    EXPECT_EQ(ReadFile(m_dir / "text"), "digraph g { \"caf\xc3\xa9 \xe2\x82\xac\" }");
}

TEST_F(DotRunnerTest, TimeOutKillsTheProcessGroup) {
    const fs::path pidFile = m_dir / "pid";
    // The script notes the pid of a background sleep and then hangs itself. Killing just the shell
    // would leave that sleep running for 300 seconds, so its end shows that the whole group was
    // reached.
    const std::string dot =
        FakeDot("sleep 300 &\necho $! > '" + pidFile.string() + "'\nsleep 300\n");
    CNBDotRunner::Settings settings;
    settings.m_strDotPath = dot;
    settings.m_nTimeoutMs = 1000;
    CNBDotRunner runner(settings);
    std::string picture;
    EXPECT_EQ(runner.RenderJpeg("digraph g {}", picture), CNBDotRunner::Status::TimedOut);
    EXPECT_TRUE(picture.empty());

    const pid_t grandchild = static_cast<pid_t>(std::stol(ReadFile(pidFile)));
    // Reparented and reaped by init; a zombie in between counts as gone.
    bool gone = false;
    // Waits at most 500 times 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !gone; ++i) {
        const std::string stat = ReadFile("/proc/" + std::to_string(grandchild) + "/stat");
        // The state letter follows the command name in parentheses, and that name may itself hold
        // a parenthesis, so the last one counts. In "1234 (sleep) S" it is at 11 and the state at
        // 13.
        const size_t close = stat.rfind(')');
        gone = stat.empty() || (close != std::string::npos && stat.size() > close + 2 &&
                                (stat[close + 2] == 'Z' || stat[close + 2] == 'X'));
        if (!gone) {
            usleep(10000);
        }
    }
    EXPECT_TRUE(gone) << "the background child of the hanging dot survived";
}

TEST_F(DotRunnerTest, RefusesWhatIsOverTheLimits) {
    struct Case {
        const char* name;
        std::string body;
        size_t maxText;
        size_t maxOutput;
        std::string text;
        CNBDotRunner::Status expected;
    };
    // Each case trips one limit or failure and keeps clear of the others: 11 bytes of text against
    // a cap of 10, or 5000 bytes of output against 1000. The exit 0 after head makes the script
    // succeed however head ended, so the result rests on the picture's size.
    const Case cases[] = {
        {"text over the cap", "printf x > \"$4\"\n", 10, 1000, std::string(11, 'a'),
         CNBDotRunner::Status::TextTooLarge},
        {"output over the cap", "head -c 5000 /dev/zero > \"$4\"\nexit 0\n", 100, 1000, "g",
         CNBDotRunner::Status::OutputTooLarge},
        {"dot fails", "exit 1\n", 100, 1000, "g", CNBDotRunner::Status::Failed},
        {"no picture", "exit 0\n", 100, 1000, "g", CNBDotRunner::Status::NoOutput},
        {"killed by a signal", "kill -9 $$\n", 100, 1000, "g", CNBDotRunner::Status::Failed},
    };
    for (const Case& c : cases) {
        CNBDotRunner::Settings settings;
        settings.m_strDotPath = FakeDot(c.body);
        settings.m_nMaxTextBytes = c.maxText;
        settings.m_nMaxOutputBytes = c.maxOutput;
        CNBDotRunner runner(settings);
        // Filled beforehand, so the check for an empty string proves that Render cleared it.
        std::string picture = "stale";
        EXPECT_EQ(runner.RenderJpeg(c.text, picture), c.expected) << c.name;
        EXPECT_TRUE(picture.empty()) << c.name;
    }
    CNBDotRunner::Settings missing;
    missing.m_strDotPath = (m_dir / "no-such-dot").string();
    CNBDotRunner runner(missing);
    std::string picture;
    EXPECT_EQ(runner.RenderJpeg("g", picture), CNBDotRunner::Status::SpawnFailed);
    EXPECT_FALSE(runner.HasJpegOutput());
}

}  // namespace
