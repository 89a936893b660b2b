/*
 * Forks and execs the program with pipes on its stdout and stderr, then one thread alternates
 * between the two read ends with poll until both are closed or the deadline passes. ReadSome moves
 * the bytes and reports the end of a stream, which drives the loop's count of open pipes. The
 * child is reaped last, because its status decides nExit.
 */
#include "ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tarvex::test {
namespace {

// Appends what is ready on nFd; false once the child closed its end.
bool ReadSome(int nFd, std::string& strTo) {
    char szBuffer[4096];
    const ssize_t nRead = read(nFd, szBuffer, sizeof szBuffer);
    if (nRead > 0) strTo.append(szBuffer, static_cast<std::size_t>(nRead));
    // An interrupted read counts as still open, so the caller polls again instead of dropping the
    // stream.
    return nRead > 0 || (nRead < 0 && errno == EINTR);
}

}  // namespace

ProcessRun RunProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const ProcessOptions& options) {
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment;
    for (const auto& [strName, strValue] : options.environment) environment.push_back(strName + "=" + strValue);
    // These pointers refer into the strings of argv and environment, so both vectors must be
    // complete before this point and stay unchanged until execve.
    std::vector<char*> args, env;
    for (auto& strArgument : argv) args.push_back(strArgument.data());
    for (auto& strVariable : environment) env.push_back(strVariable.data());
    args.push_back(nullptr);
    env.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        throw std::runtime_error("pipe");
    }
    const pid_t pid = fork();
    // The dup2 copies on 0, 1 and 2 lack the close-on-exec flag and survive execve, while the
    // original pipe ends vanish. Status 126 means the setup failed, 127 that execve did.
    if (pid == 0) {
        const int nNull = open("/dev/null", O_RDONLY);
        if (nNull < 0 || dup2(nNull, 0) < 0 || dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0) _exit(126);
        if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), env.data());
        _exit(127);
    }
    // The parent must drop its write ends, or its reads would never see the end of the streams.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error("fork");
    }

    ProcessRun run;
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* outputs[2] = {&run.strOut, &run.strErr};
    int nOpen = 2;
    while (nOpen > 0) {
        // Recomputed on each pass, so a child that keeps writing can't extend its time. The cast
        // truncates: 0.6 ms left becomes 0 and counts as a timeout.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.bTimedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        const int nReady = poll(fds, 2, static_cast<int>(left.count()));
        if (nReady < 0 && errno != EINTR) break;
        for (int i = 0; i < 2 && nReady > 0; ++i) {
            // A hang-up without data must be read too, since the empty read is what closes the
            // stream here.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (!ReadSome(fds[i].fd, *outputs[i])) {
                close(fds[i].fd);
                fds[i].fd = -1;  // poll skips it from now on
                --nOpen;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);

    int nStatus = 0;
    while (waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
    }
    // A run killed at the deadline by SIGKILL, signal 9, gives 137.
    run.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
    return run;
}

}  // namespace tarvex::test
