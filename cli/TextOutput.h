#pragma once
// Where the converter's words go: standard output and standard error, or a
// string in the tests. No std::ostream: the first stream of a process makes
// the C++ runtime build its locale, which took a tenth of a small report's
// whole run.

#include <cstdio>
#include <string>
#include <string_view>

namespace tarvex::cli {

class TextOutput {
public:
    virtual ~TextOutput() = default;
    // A write that fails is kept, for Good to tell.
    virtual void Write(std::string_view strText) = 0;
    // What was written handed on to the file, pipe or terminal now.
    virtual void Flush() = 0;
    // No write or flush has failed.
    virtual bool Good() const = 0;
};

// A C stream, as std::cout and std::cerr write: stdout buffered but on a
// terminal, stderr written at once.
class StdioOutput final : public TextOutput {
public:
    explicit StdioOutput(std::FILE* pFile) : m_pFile(pFile) {}
    void Write(std::string_view strText) override;
    void Flush() override;
    bool Good() const override { return !m_bFailed; }
    // Takes nothing from now on, as a closed stream: the next write fails.
    void TakeNothing() { m_bTakesNothing = true; }

private:
    std::FILE* m_pFile;
    bool m_bTakesNothing = false;
    bool m_bFailed = false;
};

// The text written, kept.
class StringOutput final : public TextOutput {
public:
    void Write(std::string_view strText) override { m_strText += strText; }
    void Flush() override {}
    bool Good() const override { return true; }
    const std::string& Text() const { return m_strText; }

private:
    std::string m_strText;
};

}  // namespace tarvex::cli
