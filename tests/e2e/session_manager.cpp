// A session manager that does only what the end-to-end test needs of one (XSMP over ICE): it
// prints the SESSION_MANAGER address to give the program, accepts its registration, and then,
// for each line read from standard input, asks the client to save itself: "checkpoint" as a
// session manager does to save the session while it goes on, "shutdown" as at log-off,
// followed by the "die" message once the client has saved. It prints what the client does:
// "registered", "interact-request" (the client wants to ask the user something),
// "save-done 1" (or 0), "closed". Ends when the client closes its connection, at the end of its
// input, or on SIGTERM, and removes its listening sockets then.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t stopped = 0;
SmsConn client = nullptr;
bool shuttingDown = false;
bool closed = false;
std::vector<IceConn> connections;

void Say(const char* what) {
  std::printf("%s\n", what);
  std::fflush(stdout);
}

Status RegisterClient(SmsConn connection, SmPointer, char* previousId) {
  std::free(previousId);
  char* id = SmsGenerateClientID(connection);
  const Status status = SmsRegisterClientReply(connection, id);
  std::free(id);
  client = connection;
  Say("registered");
  return status;
}

void InteractRequest(SmsConn connection, SmPointer, int) {
  Say("interact-request");
  SmsInteract(connection);
}

void InteractDone(SmsConn, SmPointer, Bool cancel) { Say(cancel ? "interact-done cancel" : "interact-done"); }

void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void SaveYourselfPhase2Request(SmsConn connection, SmPointer) { SmsSaveYourselfPhase2(connection); }

void SaveYourselfDone(SmsConn connection, SmPointer, Bool success) {
  Say(success ? "save-done 1" : "save-done 0");
  if (shuttingDown && success) {
    SmsDie(connection);
  } else {
    SmsSaveComplete(connection);
  }
}

void CloseConnection(SmsConn connection, SmPointer, int count, char** reasons) {
  SmFreeReasons(count, reasons);
  IceConn ice = SmsGetIceConnection(connection);
  SmsCleanUp(connection);
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
  client = nullptr;
  closed = true;
  Say("closed");
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** properties) {
  for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
  std::free(properties);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
  for (int i = 0; i < count; ++i) std::free(names[i]);
  std::free(names);
}

void GetProperties(SmsConn connection, SmPointer) { SmsReturnProperties(connection, 0, nullptr); }

Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
          SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
          SmsGetPropertiesProcMask;
  callbacks->register_client.callback = RegisterClient;
  callbacks->interact_request.callback = InteractRequest;
  callbacks->interact_done.callback = InteractDone;
  callbacks->save_yourself_request.callback = SaveYourselfRequest;
  callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
  callbacks->save_yourself_done.callback = SaveYourselfDone;
  callbacks->close_connection.callback = CloseConnection;
  callbacks->set_properties.callback = SetProperties;
  callbacks->delete_properties.callback = DeleteProperties;
  callbacks->get_properties.callback = GetProperties;
  return 1;
}

// Local connections only, from the test's own program: no authentication.
Bool AnyHost(char*) { return True; }

void Watch(IceConn connection, IcePointer, Bool opening, IcePointer*) {
  if (opening) {
    connections.push_back(connection);
  } else {
    std::erase(connections, connection);
  }
}

extern "C" void Stop(int) { stopped = 1; }

void Request(const std::string& line) {
  if (!client) return;
  shuttingDown = line == "shutdown";
  SmsSaveYourself(client, SmSaveBoth, shuttingDown ? True : False, SmInteractStyleAny, False);
}

}  // namespace

int main() {
  std::signal(SIGTERM, Stop);
  char error[256] = "";
  if (!SmsInitialize("pathtree-test", "1", NewClient, nullptr, AnyHost, sizeof error, error)) {
    std::fprintf(stderr, "session_manager: %s\n", error);
    return 1;
  }
  int listenCount = 0;
  IceListenObj* listeners = nullptr;
  if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error)) {
    std::fprintf(stderr, "session_manager: %s\n", error);
    return 1;
  }
  for (int i = 0; i < listenCount; ++i) IceSetHostBasedAuthProc(listeners[i], AnyHost);
  IceAddConnectionWatch(Watch, nullptr);
  char* address = IceComposeNetworkIdList(listenCount, listeners);
  std::printf("SESSION_MANAGER=%s\n", address);
  std::fflush(stdout);
  std::free(address);

  std::string line;
  while (!closed && !stopped) {
    std::vector<pollfd> fds{{0, POLLIN, 0}};
    for (int i = 0; i < listenCount; ++i) fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
    const std::vector<IceConn> open = connections;
    for (IceConn connection : open) fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) {
      char c;
      if (read(0, &c, 1) <= 0) break;
      if (c == '\n') {
        Request(line);
        line.clear();
      } else {
        line += c;
      }
    }
    for (int i = 0; i < listenCount; ++i) {
      if (!fds[1 + i].revents) continue;
      IceAcceptStatus status;
      IceConn connection = IceAcceptConnection(listeners[i], &status);
      while (connection && IceConnectionStatus(connection) == IceConnectPending) {
        if (IceProcessMessages(connection, nullptr, nullptr) == IceProcessMessagesIOError) break;
      }
    }
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (!fds[1 + listenCount + i].revents) continue;
      if (IceProcessMessages(open[i], nullptr, nullptr) == IceProcessMessagesIOError && !closed) {
        IceSetShutdownNegotiation(open[i], False);
        IceCloseConnection(open[i]);
        Say("closed");
        closed = true;
      }
    }
  }
  IceFreeListenObjs(listenCount, listeners);
  return 0;
}
