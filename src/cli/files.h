// What the command needs from the operating system: its arguments, binary standard streams, and
// reading and writing whole files. POSIX systems and Windows each have their own implementation;
// file names are UTF-8 on both.
#pragma once

#include <string>
#include <vector>

namespace decompiler::cli {

// The command-line arguments (without the program name) as UTF-8.
std::vector<std::string> Arguments(int argc, char** argv);

// Puts standard input and output in binary mode, so that bytes pass unchanged.
void UseBinaryStdio();

// True when the path exists and is a directory.
bool IsDirectory(const std::string& path);

// Reads a whole regular file; on failure gives a short reason ("No such file or directory",
// "is a directory", ...).
bool ReadFile(const std::string& path, std::string& data, std::string& error);

// Writes the file through a temporary in the same directory and a rename, so that a failure never
// leaves a half-written output behind. An existing file is replaced.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

// The path with the last separator-free component only ("a/b.luauc" gives "b.luauc").
std::string BaseName(const std::string& path);

// Makes a file name (no directory part) safe to create on this system; "" stays "".
std::string SafeFileName(std::string name);

}  // namespace decompiler::cli
