/*
 * Tests how the back end saves and opens circuit files, using real files in a temporary folder and
 * dialogs whose answers are queued beforehand. A test pushes a path or an error onto the scripted
 * shell, makes a call with JSON arguments, then checks the answer text and what is on disk.
 * Success comes back as JSON text and failure as text starting with "error: ". The fixture hands
 * the shell to the back end before each test, so an answer must be queued before every call that
 * opens a file dialog. The cases cover content, permission bits, titles, links, refused files and
 * a save that fails half-way.
 */
#include "BackendCalls.h"

#include <backend/BackendErrors.h>
#include <backend/FileWriting.h>

#include <circuitfile/CircuitFileCodec.h>

#include <gmock/gmock.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace zintorel::app {
namespace {

using testing::Call;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

// A shell whose dialogs answer from a script: each answer is a path (empty for a cancelled dialog) or an
// error.
class ScriptedShell final : public ShellContext {
public:
    Result<std::string> OpenFileDialog(OpenDialogOptions const& options) override
    {
        openOptions.push_back(options);
        return Next();
    }
    Result<std::string> SaveFileDialog(SaveDialogOptions const& options) override
    {
        saveOptions.push_back(options);
        return Next();
    }
    // Takes nothing from the queue, so a question never shifts the answers meant for the file
    // dialogs.
    Result<std::string> QuestionDialog(QuestionDialogOptions const&) override { return std::string("Yes"); }

    std::deque<Result<std::string>> answers;
    // Copies of the options each dialog was given, in call order, for a test to check after the
    // call.
    std::vector<OpenDialogOptions> openOptions;
    std::vector<SaveDialogOptions> saveOptions;

private:
    Result<std::string> Next()
    {
        // Answers leave in the order they were pushed, one per dialog. The queue must not be empty
        // here, as front() on an empty deque is undefined.
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

std::string ReadFile(fs::path const& path)
{
    // Stream-buffer iterators copy every byte, white space included. A file that can't be opened
    // gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(fs::path const& path, std::string const& content)
{
    // Replaces any earlier content. The temporary stream is closed at the end of the statement, so
    // the bytes are in the file before the caller goes on.
    std::ofstream(path, std::ios::binary) << content;
}

// A JSON object, passed as it stands as the second argument of a save. The angle brackets and
// ampersand in its name let the first test see them escaped in the written file.
std::string const circuitArgument = R"({"circuit_name":"Meu <circuito> & cia","nodes":[{"id":"1--0","points":[{"x":0,"y":0},{"x":100,"y":50.5}]}],"components":[{"id":"1--1","type":"NOT","position":{"x":-20,"y":1e-7}}],"connections":[{"node":"1--0","component":"1--1","type":"INPUT","index":0}],"node_links":[["1--0"]]})";

class FileMethods : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs side by side out of each other's folders. A
        // death test's child has its own process id, and so its own folder.
        folder = fs::temp_directory_path() / fmt::format("zintorel-files-{}-{}", getpid(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        startup(*backend, shell);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Save(std::string_view defaultName = "novo.ztl")
    {
        // The name is put between quotes without escaping, so it must hold no quote or backslash.
        // Save("novo.ztl") sends ["novo.ztl", {...}], with the circuit as an object and not as a
        // string.
        return Call(*backend, "SaveFileDialog", fmt::format(R"(["{}", {}])", defaultName, circuitArgument));
    }

    fs::path folder;
    std::shared_ptr<ScriptedShell> shell { std::make_shared<ScriptedShell>() };
    std::shared_ptr<Backend> backend { NewBackend() };
};

TEST_F(FileMethods, SaveWritesTheEncodedCircuitAndOpenReadsItBack)
{
    auto const path = (folder / "circuito.ztl").string();
    shell->answers.push_back(path);
    EXPECT_EQ(Save("Meu circuito.ztl"), nlohmann::json(path).dump());

    ASSERT_EQ(shell->saveOptions.size(), 1U);
    auto const& options = shell->saveOptions[0];
    EXPECT_FALSE(options.title.empty());
    EXPECT_EQ(options.defaultFilename, "Meu circuito.ztl");
    EXPECT_TRUE(options.defaultDirectory.empty());
    ASSERT_EQ(options.filters.size(), 1U);
    EXPECT_EQ(options.filters[0].pattern, "*.ztl");

    auto const bytes = ReadFile(path);
    auto const decoded = circuitfile::DecodeCircuitFile(circuitArgument);
    ASSERT_TRUE(decoded.HasValue());
    // The expected bytes come from passing the same argument through the codec, so the file must
    // match its output exactly.
    EXPECT_EQ(bytes, circuitfile::EncodeCircuitFile(decoded.Value()).Value());
    EXPECT_THAT(bytes, HasSubstr(R"("Meu \u003ccircuito\u003e \u0026 cia")"));
    struct stat status { };
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask 07777 drops the file type bits from the mode. 0644 is what remains under a file
    // creation mask of 022.
    EXPECT_EQ(status.st_mode & 07777, 0644U);

    shell->answers.push_back(path);
    auto const opened = Call(*backend, "OpenFileDialog");
    // The answer carries the base name only, although the dialog gave the full path.
    EXPECT_EQ(opened, circuitfile::EncodeLoadedCircuit(circuitfile::LoadedCircuit { .Filename = "circuito.ztl", .Circuit = decoded.Value() }).Value());
    ASSERT_EQ(shell->openOptions.size(), 1U);
    EXPECT_TRUE(shell->openOptions[0].defaultFilename.empty());
    EXPECT_EQ(shell->openOptions[0].filters[0].pattern, "*.ztl");
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(FileMethods, ASavedOverFileKeepsItsPermissionBits)
{
    auto const path = (folder / "privado.ztl").string();
    {
        std::ofstream earlier(path);
        earlier << "{}";
    }
    // Set explicitly, because the mode the stream gave the new file depends on the creation mask.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    shell->answers.push_back(path);
    EXPECT_EQ(Save("privado.ztl"), nlohmann::json(path).dump());
    struct stat status { };
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600U);
    // Shows that the save did write; an untouched file would also have kept its 0600.
    EXPECT_NE(ReadFile(path), "{}");
}

TEST_F(FileMethods, ANewFileFollowsTheFileCreationMask)
{
    auto const path = (folder / "novo.ztl").string();
    mode_t const earlier = umask(077);
    shell->answers.push_back(path);
    auto const saved = Save("novo.ztl");
    // The mask belongs to the whole process. It is put back before the first assertion that can
    // leave the test early, or later tests would inherit 077.
    umask(earlier);
    EXPECT_EQ(saved, nlohmann::json(path).dump());
    struct stat status { };
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600U);
}

TEST_F(FileMethods, AnEmptyTitleComesFromTheBaseNameWithoutItsExtension)
{
    struct Case {
        std::string fileName;
        std::string document;
        std::string title;
    };
    // Only the last extension is cut: "a.b.ztl" gives "a.b", and ".ztl" gives an empty title. A
    // document of null opens like an empty one, and a title found in the file wins, even under a
    // key in capitals.
    for (auto const& [fileName, document, title] : {
             Case { "a.b.ztl", R"({"circuit_name":"","nodes":[]})", "a.b" },
             Case { "semextensao", R"({"nodes":[]})", "semextensao" },
             Case { ".ztl", "{}", "" },
             Case { "nulo.ztl", "null", "nulo" },
             Case { "guardado.ztl", R"({"CIRCUIT_NAME":"Guardado","Nodes":[]})", "Guardado" },
         }) {
        WriteFile(folder / fileName, document);
        shell->answers.push_back((folder / fileName).string());
        auto const opened = nlohmann::json::parse(Call(*backend, "OpenFileDialog"));
        EXPECT_EQ(opened["Filename"], fileName);
        EXPECT_EQ(opened["Circuit"]["circuit_name"], title) << fileName;
    }
}

TEST_F(FileMethods, CancelledOrFailedDialogsEndInAnError)
{
    // A cancelled dialog is no error of the dialog itself: the empty path comes through, and the
    // call then fails as a file that cannot be written or read.
    shell->answers.push_back(std::string {});
    EXPECT_THAT(Save(), HasSubstr("cannot be written"));
    shell->answers.push_back(std::string {});
    EXPECT_THAT(Call(*backend, "OpenFileDialog"), HasSubstr("cannot be read"));

    shell->answers.push_back(Error { .kind = std::string(ErrorKind::DialogFailed), .message = "no display" });
    EXPECT_THAT(Save(), StartsWith("error: the save dialog failed"));
    shell->answers.push_back(Error { .kind = std::string(ErrorKind::DialogFailed), .message = "no display" });
    EXPECT_THAT(Call(*backend, "OpenFileDialog"), StartsWith("error: the open dialog failed"));

    // A file that does not hold a circuit.
    WriteFile(folder / "estragado.ztl", R"({"nodes": 5})");
    shell->answers.push_back((folder / "estragado.ztl").string());
    EXPECT_THAT(Call(*backend, "OpenFileDialog"), StartsWith("error: the file does not hold a circuit"));

    // A file that is not there: the message gives the system's reason.
    auto const missing = folder / "ausente.ztl";
    shell->answers.push_back(missing.string());
    EXPECT_EQ(Call(*backend, "OpenFileDialog"), "error: the circuit file cannot be read: open " + missing.string() + ": No such file or directory");

    // Before the start-up hook has stored the shell context.
    auto early = NewBackend();
    // This back end never went through the fixture's start-up call, so it has no shell to ask.
    EXPECT_THAT(Call(*early, "OpenFileDialog"), StartsWith("error: "));
}

TEST_F(FileMethods, OnlyARegularFileOfBoundedSizeIsOpened)
{
    // Each would block the call for ever or read until memory runs out, were it opened and read blindly.
    auto const fifo = folder / "fila.ztl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto const zeros = folder / "zeros.ztl";
    // The link's target decides the refusal, while the message names the link's own path.
    fs::create_symlink("/dev/zero", zeros);
    auto const directory = folder / "pasta.ztl";
    fs::create_directory(directory);
    // Sparse: no disk space is taken.
    auto const huge = folder / "enorme.ztl";
    WriteFile(huge, "{}");
    // One byte over the limit, 268435457 in all, is the smallest size refused.
    fs::resize_file(huge, LargestCircuitFileBytes + 1);

    struct Case {
        fs::path path;
        std::string_view failure;
    };
    for (auto const& [path, failure] : {
             Case { fifo, "not a regular file" },
             Case { zeros, "not a regular file" },
             Case { directory, "not a regular file" },
             Case { huge, "larger than 268435456 bytes" },
         }) {
        shell->answers.push_back(path.string());
        auto const answer = Call(*backend, "OpenFileDialog");
        EXPECT_THAT(answer, StartsWith("error: the circuit file cannot be read: read " + path.string())) << path;
        EXPECT_THAT(answer, HasSubstr(failure)) << path;
    }

    // The largest file read is opened (its bytes are no circuit, which is another error).
    fs::resize_file(huge, LargestCircuitFileBytes);
    // The limit itself is accepted: at exactly 268435456 bytes the file is read, and the failure
    // moves on to decoding "{}" followed by zero bytes.
    shell->answers.push_back(huge.string());
    EXPECT_THAT(Call(*backend, "OpenFileDialog"), StartsWith("error: the file does not hold a circuit"));
}

TEST_F(FileMethods, SavingThroughASymbolicLinkReplacesItsTarget)
{
    auto const target = folder / "alvo.ztl";
    auto const link = folder / "atalho.ztl";
    WriteFile(target, "antigo");
    // A relative target, resolved from the folder of the link and not from the working directory.
    fs::create_symlink("alvo.ztl", link);
    shell->answers.push_back(link.string());
    EXPECT_THAT(Save(), StartsWith("\""));
    // Renaming a new file over the chosen path would have turned the link into a plain file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_THAT(ReadFile(target), StartsWith(R"({"circuit_name":)"));
}

TEST_F(FileMethods, ASaveThatFailsPartWayLeavesTheEarlierFileWhole)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto const target = folder / "anterior.ztl";
    std::string const earlier(4096, 'x');
    WriteFile(target, earlier);
    // In a fresh copy of the program, writes past 100 bytes fail (the captured standard error too, so the
    // child only answers with its exit status): the save fails half-way.
    auto saveUnderLimit = [&] {
        // By default this signal kills the process at the size limit. Ignored, it lets the write
        // return an error that the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit const limit { 100, 100 };
        // Must follow the writing of the 4096-byte file, which is itself over the limit.
        setrlimit(RLIMIT_FSIZE, &limit);
        shell->answers.push_back(target.string());
        auto const answer = Save();
        // Checked inside the child, whose folder is its own; the parent learns the outcome from
        // the exit status alone.
        bool const whole = ReadFile(target) == earlier;
        // A single entry means that the failed save left no partial file beside the target.
        bool const alone = std::distance(fs::directory_iterator(folder), fs::directory_iterator()) == 1;
        // _Exit, not exit: the back end's threads still run, and exit would destroy the statics under them.
        std::_Exit(answer.starts_with("error: the circuit file cannot be written") && whole && alone ? 0 : 2);
    };
    EXPECT_EXIT(saveUnderLimit(),
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile(target), earlier);
}

} // namespace
} // namespace zintorel::app
