#pragma once

#include <QStringList>

#include <filesystem>

namespace install {

// The licence text the first screen shows, always by this bare name, so that it is read from the
// working directory, where the distribution is.
inline constexpr char kLicenceFile[] = "license.txt";

// The distribution files the installer copies, in the order it copies them.
const QStringList &installFileSet();

// The directory the installer runs in: the working directory when it holds the distribution (the
// licence text and every file copied, names in any letter case); otherwise the program's own
// directory when that holds it, as when a file manager or a shell in another folder starts the
// program; otherwise the working directory, where the missing licence text is then reported.
std::filesystem::path distributionDirectory(const std::filesystem::path &workingDirectory,
                                            const std::filesystem::path &programDirectory);

} // namespace install
