// The installer's dialogue. Every refusal and every error ends the run through one
// exception carrying the exit code and the finished text; install_main shows it on
// the cleared screen below the banner, with two tones, and returns its code. Windows
// that are open then stay on the screen as they are.
#include "install/installer.h"

#include <algorithm>
#include <new>

#include "install/fieldedit.h"
#include "install/installfiles.h"
#include "install/installtext.h"
#include "platform/asciicase.h"
#include "platform/breaks.h"
#include "platform/console.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/speaker.h"
#include "runtime/cpu.h"
#include "text/textformat.h"
#include "ui/textwin.h"

namespace install {

namespace {

constexpr int kEnter = 13;
// stop cuts any longer text to this length before throwing.
constexpr int kFatalTextRoom = 259;
// A table entry is cut to 199 characters before its tabs are expanded.
constexpr int kTableLineRoom = 200;
constexpr int kExpandedRoom = 256;
constexpr int kTabWidth = 8;
constexpr int kPathBytes = 80;
constexpr int kPathFieldWidth = 68;
constexpr int kLanguageCount = 2;
constexpr char kColourSwitch = '\xFF';
// The preset shown in the path field. The drive is asked for separately.
constexpr const char* kPresetPath = "\\kavrin";

// The start screen's text entries (a colour switch takes the next two colours).
constexpr const char* kStartTable[] = {
    "\xFF",
    "\n",
    "\"The Quessamire\" V1.11-1 - announcement, filelist and filebase maintenance\n",
    "utility.",
    "\n\n",
    nullptr,
};
// Used in pairs by the colour switch entries, foreground first and then background.
constexpr int kStartColours[] = {15, 1};

// These windows are module-wide so that complete() can close the ones earlier steps leave open.
kavrin::TextWindow question_window;
kavrin::TextWindow info_screen;
kavrin::TextWindow main_window;

// Stays English until choose_language runs, so any stop before then shows English text.
Language g_language = Language::english;

// Ctrl-C: the terminal is restored and the installer ends with code 2.
struct Break {};

[[noreturn]] void on_break() {
    throw Break{};
}

// install_main catches this and hands it to fatal_exit. Nothing after a stop runs, so open windows
// are not closed.
[[noreturn]] void stop(int code, std::string text) {
    if (text.size() > size_t(kFatalTextRoom)) text.resize(size_t(kFatalTextRoom));
    throw InstallEnd{code, std::move(text)};
}

[[noreturn]] void stop(int code, const LangText& text) {
    stop(code, text.pick(g_language));
}

// Opens a window or ends with code 3 for lack of memory.
void open_or_stop(kavrin::TextWindow& window, int left, int top, int width, int height, int wrap) {
    if (window.open(left, top, width, height, wrap) != 0) stop(kExitFailed, text::out_of_memory);
}

int read_character() {
    int character = 0;
    int scan = 0;
    // The scan code is dropped, so every extended key reads as 0.
    return read_key(character, scan);
}

char read_upper_letter() {
    return dos::upper_ascii(char(read_character()));
}

bool is_letter(char key, const LangText& letter) {
    // Only the first character of the language's letter text counts, and it is compared with a key
    // that is already upper case.
    return key == letter.pick(g_language)[0];
}

void clear_below_banner() {
    // Row 1 holds the banner and is kept. The console window stays limited to rows 2 and below
    // until install_files resets it.
    con::window(1, 2, con::kColumns, con::kRows);
    con::clrscr();
}

// A drive is there when it is C or its letter is mapped.
bool drive_selectable(char drive) {
    std::string host;
    // The drive counts as present only when its root translates to a host path.
    return dos::to_host_path(std::string(1, drive) + ":\\", host).ok();
}

void print_text_table(const char* const* table, const int* colours) {
    for (; *table != nullptr; ++table) {
        const char* entry = *table;
        // Each colour switch uses the next two entries of colours, so the colours array needs one
        // pair per switch.
        if (entry[0] == kColourSwitch) {
            con::textcolor(*colours++);
            con::textbackground(*colours++);
        } else if (entry[0] == '!') {
            con::cputs("-- MORE --");
            dos::set_aside(read_character(), "any key shows more");
            // The carriage return moves the cursor back to the line's start, so the next text
            // overwrites the prompt.
            con::cputs("\r");
        } else {
            const std::string_view line(entry);
            con::cputs(expand_tabs(line.substr(0, kTableLineRoom - 1)));
        }
    }
}

void start_screen() {
    con::textcolor(14);
    con::textbackground(1);
    con::clrscr();
    con::textbackground(4);
    // The banner is printed on background 4, and everything after it on background 1.
    con::cputs(text::kBanner);
    con::cputs("\r");
    con::textbackground(1);
    print_text_table(kStartTable, kStartColours);
}

void choose_language() {
    main_window.set_colors(11, 4, 10);
    if (main_window.open(25, 18, 25, kLanguageCount + 4, 1) != 0) {
        // No language has been chosen yet, so this message is picked in English explicitly.
        stop(kExitFailed, text::out_of_memory.english);
    }
    main_window.set_title_colors(14, 4);
    main_window.title("%s", text::kLanguageTitle);
    main_window.print("%s", text::kLanguageMenu);
    const int key = read_character();
    if (key == kEnter || key == '1') {
        g_language = Language::english;
    } else if (key == '2') {
        g_language = Language::german;
    } else {
        main_window.close();
        stop(kExitFailed, text::aborted);
    }
    main_window.close();
}

int choose_build() {
    const int cpu = kavrin::cpu_type();
    // A processor below 286 ends the run, and its type goes into the message. A 286 gets the 286
    // build without being asked.
    if (cpu < 286) {
        stop(kExitFailed, kavrin::format_text(text::cpu_too_old.pick(g_language), cpu));
    }
    if (cpu == 286) return 286;
    main_window.set_colors(15, 5, 14);
    open_or_stop(main_window, 10, 16, 58, 7, 1);
    main_window.set_title_colors(142, 4);
    main_window.title("%s", text::build_title.pick(g_language));
    dos::tone(1000, 100);
    main_window.print("%s", text::build_option_286.pick(g_language));
    main_window.print("%s", text::build_option_386.pick(g_language));
    dos::tone(2000, 100);
    const int key = read_character();
    int build = 286;
    // Enter or '1' keeps the 286 build, '2' selects 386, and any other key stops.
    if (key == '2') {
        build = 386;
    } else if (key != kEnter && key != '1') {
        main_window.close();
        stop(kExitFailed, text::aborted);
    }
    main_window.close();
    return build;
}

void show_information() {
    info_screen.set_colors(15, 3, 10);
    open_or_stop(info_screen, 1, 3, 78, 20, 1);
    info_screen.set_title_colors(14, 4);
    info_screen.title("%s", text::kInfoTitle);
    info_screen.print("%s", text::info.pick(g_language));
    // Only Enter goes on. The window stays open until complete() closes it.
    if (read_character() != kEnter) stop(kExitStopped, text::aborted);
}

struct Target {
    char drive = 'C';
    std::string path;
};

Target ask_target() {
    Target target;
    kavrin::TextWindow drive_window;
    kavrin::TextWindow path_window;
    open_or_stop(drive_window, 9, 7, 40, 5, 0);
    drive_window.print("%s", text::drive_prompt.pick(g_language));
    const int key = read_character();
    const char letter = dos::upper_ascii(char(key));
    // Enter takes C. Lower case is accepted through upper_ascii, and A, B or any non-letter ends
    // the run.
    if (key == kEnter) {
        target.drive = 'C';
    } else if (letter >= 'C' && letter <= 'Z') {
        target.drive = letter;
    } else {
        stop(kExitFailed, text::aborted);
    }
    drive_window.print("%c:", target.drive);
    if (!drive_selectable(target.drive)) stop(kExitFailed, text::invalid_drive);

    open_or_stop(path_window, 5, 14, 70, 5, 0);
    path_window.title("%s", text::path_title.pick(g_language));
    path_window.print("\n ");
    target.path = kPresetPath;
    // The 80-byte work copy holds up to 79 characters in 68 columns. Esc keeps the preset, because
    // the text is left as it was.
    dos::set_aside(edit_field(path_window, target.path, kPathBytes, kPathFieldWidth, "",
                              path_char_filter, nullptr),
                   "Enter, Tab and Esc all take the path as it stands");
    // Trailing backslashes are then removed and the path lower-cased, so "\KAVRIN\" becomes
    // "\kavrin".
    strip_trailing_backslashes(target.path);
    dos::to_lower_ascii(target.path);
    path_window.close();
    drive_window.close();
    return target;
}

// Creates the target directory, one component after the other, after asking. A
// directory that exists already counts as created.
void make_target_dir(const Target& target) {
    const std::string full = target_path(target.drive, target.path);
    // An existing directory skips the question and the creation.
    if (dos::is_directory(full)) return;
    kavrin::TextWindow box;
    if (box.message_box(12, 3, "%s", text::create_directory.pick(g_language)) != 0) {
        stop(kExitFailed, text::out_of_memory);
    }
    if (!is_letter(read_upper_letter(), text::yes_letter)) stop(kExitStopped, text::aborted);
    if (!drive_selectable(target.drive)) stop(kExitFailed, text::drive_not_selectable);

    std::string made = target_path(target.drive, "");
    size_t at = 0;
    // Builds the path one component at a time and creates only the parts that are missing. Empty
    // components from a leading or doubled backslash are skipped. Example: "\kavrin\data" checks
    // "\kavrin", then "\kavrin\data", each after the drive base.
    while (at < target.path.size()) {
        size_t end = target.path.find('\\', at);
        if (end == std::string::npos) end = target.path.size();
        if (end > at) {
            made += '\\';
            made.append(target.path, at, end - at);
            const dos::Status dir =
                dos::is_directory(made) ? dos::Status{} : dos::make_directory(made);
            if (!dir) {
                const dos::ErrorReport report = dos::error_report(dir.error());
                stop(kExitStopped, kavrin::format_text(text::directory_not_created.pick(g_language),
                                                       report.number, report.text));
            }
        }
        at = end + 1;
    }
    box.close();
}

InstallMode ask_install_mode(const Target& target) {
    // The pointer stays valid because target outlives this call.
    const char* path = target.path.c_str();
    switch (check_existing(target_path(target.drive, target.path))) {
        // An empty target installs anew without a question.
        case Existing::nothing:
            return InstallMode::replace;
        case Existing::other_files: {
            if (question_window.message_box(12, 3, text::target_not_empty.pick(g_language),
                                            target.drive, path) != 0) {
                stop(kExitFailed, text::out_of_memory);
            }
            if (!is_letter(read_upper_letter(), text::yes_letter)) {
                stop(kExitStopped, text::aborted);
            }
            question_window.close();
            return InstallMode::proceed;
        }
        case Existing::installation:
            break;
    }
    // A found installation: the anew letter followed by yes replaces it, the upgrade letter
    // upgrades it, and any other key stops.
    open_or_stop(question_window, 3, 7, 74, 8, 1);
    question_window.print(text::installation_found.pick(g_language), target.drive, path);
    const char key = read_upper_letter();
    InstallMode mode = InstallMode::upgrade;
    if (is_letter(key, text::anew_letter)) {
        question_window.print(text::confirm_anew.pick(g_language), target.drive, path);
        if (!is_letter(read_upper_letter(), text::yes_letter)) stop(kExitStopped, text::aborted);
        mode = InstallMode::replace;
    } else if (!is_letter(key, text::upgrade_letter)) {
        stop(kExitStopped, text::aborted);
    }
    question_window.close();
    return mode;
}

// What the unpacking and the file work show, in the progress window.
class MainWindowView : public UnpackView {
  public:
    // The text is passed as a "%s" argument so that percent signs in file names are not read as
    // format directives.
    void print(const std::string& text) override { main_window.print("%s", text.c_str()); }
};

void install_files(const Target& target, InstallMode mode, int build_cpu) {
    // Gives back the full screen that clear_below_banner had cut to rows 2 and below, before the
    // progress window is placed.
    con::window(1, 1, con::kColumns, con::kRows);
    con::gotoxy(1, 24);
    main_window.set_colors(14, 2, 10);
    open_or_stop(main_window, 7, 2, 65, 22, 0);
    main_window.set_title_colors(15, 4);
    main_window.title(text::progress_title.pick(g_language), target.drive, target.path.c_str());
    con::textcolor(15);
    MainWindowView view;
    unpack_all(target_path(target.drive, target.path), mode, build_cpu, g_language, view);
}

void complete() {
    question_window.set_colors(142, 6, 13);
    open_or_stop(question_window, 9, 10, 61, 9, 1);
    question_window.print("%s", text::completion.pick(g_language));
    dos::set_aside(read_character(), "any key ends it");
    // Windows are closed in the reverse order of opening.
    question_window.close();
    main_window.close();
    info_screen.close();
    con::textbackground(0);
    clear_below_banner();
}

void run_dialogue() {
    // The order matters. The language picks every later text, and make_target_dir creates the
    // directory (or stops) before ask_install_mode inspects it. The build CPU is passed on to
    // unpack_all.
    start_screen();
    choose_language();
    const int build_cpu = choose_build();
    clear_below_banner();
    con::textcolor(15);
    show_information();
    const Target target = ask_target();
    make_target_dir(target);
    const InstallMode mode = ask_install_mode(target);
    install_files(target, mode, build_cpu);
    complete();
}

// The fatal end: the text below the banner, the trailer and two tones.
int fatal_exit(int code, const std::string& text) {
    con::textcolor(15);
    con::textbackground(0);
    clear_below_banner();
    con::cputs("\r\n");
    con::cputs(text);
    con::cputs("\r\n");
    con::cputs(text::incomplete.pick(g_language));
    con::cputs("\r\n");
    dos::tone(1760, 150);
    // The second tone is an octave below the first.
    dos::tone(880, 150);
    return code;
}

}  // namespace

std::string expand_tabs(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') {
            out.append(size_t(kTabWidth), ' ');
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
        // Checked after every character, so a tab near the end is cut as well and the result never
        // exceeds 256 characters. Example: "a\tb" gives "a", eight blanks and "b". A tab always
        // adds exactly eight blanks rather than padding to the next tab stop.
        if (out.size() >= size_t(kExpandedRoom)) {
            out.resize(size_t(kExpandedRoom));
            break;
        }
    }
    return out;
}

int install_main() {
    // The hook is set before the dialogue, so Ctrl-C at any prompt unwinds through Break.
    dos::set_break_hook(on_break);
    dos::set_break_checking(true);
    try {
        run_dialogue();
        return 0;
    } catch (const InstallEnd& end) {
        return fatal_exit(end.code, end.text);
    } catch (const UnpackFatal& fatal) {
        return fatal_exit(fatal.exit_code(), fatal.what());
    } catch (const std::bad_alloc&) {
        // The out-of-memory text appears in whichever language was chosen by then.
        return fatal_exit(kExitFailed, text::out_of_memory.pick(g_language));
    } catch (const Break&) {
        // A break skips the fatal text and the tones; only the console is shut down.
        con::shutdown();
        return kExitStopped;
    }
}

}  // namespace install
