// The installer's own texts: the dialogue, the file work and its ends, each an
// English and a German form (German in CP437 bytes).
#pragma once

#include "install/langtext.h"

namespace install::text {

// Texts shown before a language is chosen, in one form only.
constexpr const char* kBanner = "The Quessamire INSTALL V1.11-1 (multilanguage)";
// Option 1 is the one marked as default; each line begins with a line feed and then a carriage
// return.
constexpr const char* kLanguageMenu = "\n\r  1...English  (default)\n\r  2...deutsch";
// Shown with the language menu before any language is chosen, so it has no German form.
constexpr const char* kLanguageTitle = "Please choose language:";
constexpr const char* kInfoTitle = "INFO";
// Printed in unpack_all between the file lists of the two archives.
constexpr const char* kSeparator = "\n\r-------------------------------------------\n\r";

// Answer letters, upper case.
constexpr LangText yes_letter = {"Y", "J"};
// The same letter means different answers per language: "A" is anew in English but upgrade in
// German, so the answer must always be compared with the pick for the chosen language.
constexpr LangText anew_letter = {"A", "I"};
// German uses "A" here, which English uses for anew.
constexpr LangText upgrade_letter = {"U", "A"};

// %i takes the processor class, so 186 reads "80186" and 86 reads "8086".
constexpr LangText cpu_too_old = {
    "\"The Quessamire\" is a 286 executable and won't run on a 80%i based machine.",
    "\"The Quessamire\" ist ein 286 Programm und l\x84uft nicht auf 80%i Maschinen."};
constexpr LangText build_title = {"386 CPU or better detected", "Computer hat 386 CPU oder besser"};
// The 80286 build is the default among the two options.
constexpr LangText build_option_286 = {
    "\r\n 1...Install 80286 version of \"The Quessamire\" (default)",
    "\r\n 1...80286 Version von \"The Quessamire\" (default)"};
constexpr LangText build_option_386 = {
    "\r\n\r\n 2...Install 80386 version \"The Quessamire\" (recommended)",
    "\r\n\r\n 2...80386 Version von \"The Quessamire\" (besser)"};
constexpr LangText aborted = {"\n\n\rINSTALL aborted.\n\n\r", "\n\n\rINSTALL abgebrochen.\n\n\r"};
// Both forms name "C:" as the default drive.
constexpr LangText drive_prompt = {"\n\r Enter drive letter (Default: \"C:\"): ",
                                   "\n\r Welches Laufwerk (Default: \"C:\"): "};
constexpr LangText invalid_drive = {"\n\n\rInvalid drive!\n\n\r",
                                    "\n\n\rUnzul\x84ssiges Laufwerk!\n\n\r"};
constexpr LangText path_title = {"In which path should \"The Quessamire\" be installed?",
                                 "In welchen Pfad soll \"The Quessamire\" installiert werden?"};
// Only "j" or "y" agrees; the default is no.
constexpr LangText create_directory = {
    "This directory does not exist. Should INSTALL create it for you? (y/N)",
    "Dieses Directory existiert nicht. Soll INSTALL es erzeugen? (j/N)"};
// Ends in a carriage return alone, with no line feed.
constexpr LangText drive_not_selectable = {"Unable to create directory! Invalid drive.\r",
                                           "Directory kann nicht erzeugt werden! Invalid drive.\r"};
// %i and %s take the error number and its text, in that order.
constexpr LangText directory_not_created = {
    "Unable to create directory! Error no %i: %s\r",
    "Directory kann nicht erzeugt werden! Fehler Nr.%i: %s\r"};
// %c takes the drive letter and %s the path, forming "X:path" as target_path builds it.
constexpr LangText target_not_empty = {"\"%c:%s\" is not empty. Continue anyway (y/N)?",
                                       "\"%c:%s\" ist nicht leer. Trotzdem weitermachen (j/N)?"};
// A hex escape keeps reading hex digits, so the text is split after "\x94"; otherwise the "c" of
// "chtest" would join the escape.
constexpr LangText installation_found = {
    "In \"%c:%s\" already exists a copy of \"The Quessamire\".\n\n\rDo you want to upgrade, "
    "install anew or quit (u/a/Q)? ",
    "In \"%c:%s\" existiert bereits eine Installation von \"The Quessamire\".\n\n\rM\x94"
    "chtest du aktualisieren, neu installieren oder nicht? (a/i/N)? "};
// The split after "\x81" keeps the "b" of "berschrieben" out of the escape.
constexpr LangText confirm_anew = {
    "A\n\n\rAll files of \"The Quessamire\" in \"%c:%s\" will be overwritten.\n\rContinue "
    "anyway (y/N)? ",
    "N\n\n\rAlle Dateien von \"The Quessamire\" in \"%c:%s\" werden \x81"
    "berschrieben.\n\rTrotzdem weitermachen (j/N)? "};
// The path carries no trailing backslash, so one is added after %s; with drive C and path \KAVRIN
// this shows "C:\KAVRIN\".
constexpr LangText progress_title = {"Installing on \"%c:%s\\\". Please wait...",
                                     "Installiere in \"%c:%s\\\". Bitte warten..."};
constexpr LangText completion = {
    "\n\r               ** Installation complete! **\n\n\r Please refer to KAVRIN.DOC before "
    "you use \"The Quessamire\".\n\n\r               You may harm your file base!",
    "\n\r                   ** Installation beendet **\n\n\r   Bitte lese KAVRIN.DOC bevor Du "
    "\"The Quessamire\" benutzt.\n\n\r              Du k\x94nntest Deiner Filebase schaden!"};
constexpr LangText incomplete = {"Installation incomplete.\n\r",
                                 "Installation unvollst\x84ndig.\n\r"};
constexpr LangText out_of_memory = {"\n\n\rOut of memory.\n\n\r",
                                    "\n\n\rNicht genug Speicher.\n\n\r"};

// The literals are split after escapes wherever the next letter is a hex digit, as with "\x81"
// before "berschrieben".
constexpr LangText info = {
    "\nWelcome!\n\n\rYou are about to install \"The Quessamire\" V1.11-1.\n\n\rYou will be "
    "prompted for the path and drive where to install \"The Quessamire\".\n\rINSTALL will "
    "create this path if necessary, unpack all files and put them intothat directory.  If "
    "there is already a version of \"The Quessamire\",  you  willbe asked whether to update "
    "these files or install anew. \"ANEW\" means all older\"The Quessamire\"  files  will be "
    "overwritten,  \"UPDATE\"  means the older filesexcept of KAVRIN.EXE will be renamed so "
    "that their contents will not be lost.\n\n\rAfter this is completed,  you have to edit "
    "\"KAVRIN.CFG\" and change it for yourneeds. Have a look at \"KAVRIN.DOC\" for further "
    "information.\n\n\rPress [ENTER] to continue or any other key to quit INSTALL.",
    "\nWillkommen!\n\n\rDu m\x94"
    "chtest jetzt \"The Quessamire\" V1.11-1 installieren.\n\rDu  wirst nach dem Pfad und "
    "Laufwerk gefragt werden,  in  dem \"The Quessamire\"installiert werden soll.\n\n\rINSTALL "
    "wird den Pfad wenn notwendig erzeugen,  alle Dateien entpacken und  indiesem Directory "
    "ablegen.  Wenn  dort schon eine Version von  \"The Quessamire\"existiert,  fragt  INSTALL "
    "ob Du diese Dateien aktualisieren oder  neu instal-lieren willst.  \"NEUINSTALLIEREN\" "
    "hei\xE1t \x84ltere \"The Quessamire\" Dateien werden\x81"
    "berschrieben,  bei  \"AKTUALISIEREN\" werden \x84ltere Dateien au\xE1"
    "er KAVRIN.EXE umbenannt, damit ihr Inhalt nicht verloren geht.\n\n\rWenn dies erledigt "
    "ist,  mu\xE1t  Du  \"KAVRIN.CFG\" editieren und f\x81r Deine Zweckeanpassen. Schaue bitte "
    "in \"KAVRIN.DOC\" nach genaueren Informationen.\n\n\rWeiter mit [ENTER] oder INSTALL mit "
    "jeder anderen Taste verlassen."};

// The file work.
constexpr LangText file_installed = {"\n\rInstalling \"%s\"", "\n\rInstalliere \"%s\""};
// %s gets the backup name from backup_old_file, already in lower case.
constexpr LangText backup_made = {"\n\rRenamed old file to \"%s\".",
                                  "\n\rAlte Datei in \"%s\" umbenannt."};
// Filled by unpack_all with the error report's number and text.
constexpr LangText no_temp_directory = {
    "Unable to create temporary directory! Error no %i: %s\r",
    "Tempor\x84reres Directory kann nicht erzeugt werden! Fehler Nr..%i: %s\r"};
// %i gets the error count returned by unpack_archive.
constexpr LangText unpack_failed = {"%i errors: Unable to unpack files!\r",
                                    "%i Fehler: Dateien k\x94nnen nicht entpackt werden!\r"};
// Arguments follow fail_installing: the path, then the DOS error number, then its text.
constexpr LangText not_installed = {"Unable to install \"%s\"! Error no %i: %s\r",
                                    "\"%s\" kann nicht installiert werden! Fehler Nr.%i: %s\r"};

}  // namespace install::text
