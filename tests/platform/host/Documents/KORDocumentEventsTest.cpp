// Events: the host's order around opens, modifications, renames and new-from, and the process-wide
// dispatchers a module subscribes to while it loads.
#include "KORDocumentsFixture.h"

namespace {

// As a module's static subscriber does: subscribes while the library loads, before any session exists.
struct LoadTimeSubscriber {
  LoadTimeSubscriber()
      : subscription(KORDisconnectionManager::GetManager().Subscribe([this](const KORDisconnectionNotification&) {
          ++disconnections;
        })) {}
  int disconnections = 0;
  KORCallbackList<KORDisconnectionNotification>::Subscription subscription;
};
LoadTimeSubscriber loadTimeSubscriber;

class KORDocumentEventsTest : public KORDocumentsFixture {
 protected:
  void Record(KORDocEventKind kind) {
    _subscriptions.push_back(Session().Events().Subscribe(kind, [this](const KORDocEvent& event) {
      std::string line = event.NotificationName();
      if (event.document) line += " " + event.document->GetDisplayName();
      for (const auto& document : event.documents) line += " [" + document->GetDisplayName() + "]";
      if (!event.newName.empty()) line += " " + KORDocPathName(event.oldName) + "->" + KORDocPathName(event.newName);
      if (event.kind == KORDocEventKind::DocumentCreated) line += " open=" + std::to_string(KORIsOpenStarted());
      _log.push_back(line);
    }));
  }
  void RecordAll() {
    for (auto kind : {KORDocEventKind::DocumentCreated, KORDocEventKind::EndOpenTransaction,
                      KORDocEventKind::CloseDocumentTransaction, KORDocEventKind::ReplaceUUIDs,
                      KORDocEventKind::NameModification, KORDocEventKind::FirstModification,
                      KORDocEventKind::DBPropertyModification, KORDocEventKind::Redraw})
      Record(kind);
  }
  static std::string KORDocPathName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

  std::vector<std::string> _log;
  std::vector<KORDocEventSubscription> _subscriptions;
};

TEST_F(KORDocumentEventsTest, OpenAnnouncesPointedDocumentsFirstThenEndsTheTransaction) {
  SaveAssemblyOfTwoParts();
  RecordAll();
  Open(Path("Asm.KORProduct"));
  EXPECT_EQ(_log, (std::vector<std::string>{
                      "KORCreateDocumentNotification A.KORPart open=0",
                      "KORCreateDocumentNotification B.KORPart open=0",
                      "KORCreateDocumentNotification Asm.KORProduct open=0",
                      "KOREndOpenTransactionNotification [A.KORPart] [B.KORPart] [Asm.KORProduct]",
                  }));
}

TEST_F(KORDocumentEventsTest, NestedOpensEndOnceAtTheOutermostBracket) {
  SaveAssemblyOfTwoParts();
  RecordAll();
  EXPECT_EQ(KORIsOpenStarted(), -1);
  {
    KOROpenBracket outer;
    EXPECT_EQ(KORIsOpenStarted(), 0);
    Open(Path("A.KORPart"));
    Open(Path("B.KORPart"));
    EXPECT_EQ(_log.size(), 2u) << "no end while the outer bracket is open";
  }
  EXPECT_EQ(KORIsOpenStarted(), -1);
  ASSERT_EQ(_log.size(), 3u);
  EXPECT_EQ(_log[2], "KOREndOpenTransactionNotification [A.KORPart] [B.KORPart]");
  EXPECT_EQ(KOREndOpen(), -1) << "an end without its start changes nothing";
}

TEST_F(KORDocumentEventsTest, FirstModificationOncePerSavedState) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  RecordAll();
  part->GetRootProduct()->SetRevision("B");
  part->GetRootProduct()->SetDescription("again");
  part->Parameters().Add({"p", "String", "1", true, false});
  EXPECT_EQ(_log, std::vector<std::string>{"KORFirstModificationNotification A.KORPart"});
  ASSERT_EQ(KORDocumentServices::Save(part), S_OK);
  part->GetRootProduct()->SetRevision("B");  // same value: no change
  EXPECT_EQ(_log.size(), 1u);
  part->GetRootProduct()->SetRevision("C");
  EXPECT_EQ(_log.size(), 2u);
}

TEST_F(KORDocumentEventsTest, RenameCarriesOldAndNewNames) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  RecordAll();
  ASSERT_EQ(KORDocumentServices::SaveAs(part, Path("Renamed.KORPart")), S_OK);
  EXPECT_EQ(_log, std::vector<std::string>{"KORNameModificationNotification Renamed.KORPart A.KORPart->Renamed.KORPart"});
}

TEST_F(KORDocumentEventsTest, NewFromCreatesThenReplacesUUIDs) {
  SavedPart("A.KORPart", "A");
  FreshSession();
  RecordAll();
  KORDocumentRef copy;
  ASSERT_EQ(KORFileMenuMethods::NewFrom(Path("A.KORPart"), copy), S_OK);
  EXPECT_EQ(_log, (std::vector<std::string>{"KORCreateDocumentNotification Part1 open=0",
                                            "KOREndOpenTransactionNotification [Part1]",
                                            "KORFirstModificationNotification Part1",
                                            "KORReplaceUUIDsNotification [Part1]"}));
}

TEST_F(KORDocumentEventsTest, PropertySignalsAreCountedPerDocumentAndRedrawsRecorded) {
  KORDocumentRef a = New("KORPart");
  KORDocumentRef drawing = New("KORDrawing");
  RecordAll();
  a->SignalDBPropertyModification();
  a->SignalDBPropertyModification();
  drawing->SignalDBPropertyModification();
  drawing->Redraw();
  EXPECT_EQ(a->GetDBPropertyModificationCount(), 2);
  EXPECT_EQ(drawing->GetDBPropertyModificationCount(), 1);
  EXPECT_EQ(Session().GetRecordedRedraws(), std::vector<std::string>{"Drawing1"});
  EXPECT_EQ(_log, (std::vector<std::string>{"KORDBPropertyModificationNotification Part1",
                                            "KORDBPropertyModificationNotification Part1",
                                            "KORDBPropertyModificationNotification Drawing1",
                                            "KORRedrawNotification Drawing1"}));
}

TEST_F(KORDocumentEventsTest, SubscriptionsMayGoWhileAnEventRuns) {
  int calls = 0;
  KORDocEventSubscription second;
  KORDocEventSubscription first = Session().Events().Subscribe(KORDocEventKind::DocumentCreated, [&](const KORDocEvent&) {
    ++calls;
    second.Reset();  // the later subscriber is not called for this event
  });
  second = Session().Events().Subscribe(KORDocEventKind::DocumentCreated, [&](const KORDocEvent&) { calls += 100; });
  New("KORPart");
  EXPECT_EQ(calls, 1);
  KORSession::End();
  first.Reset();  // after its publisher has gone: nothing happens
  KORSession::Create();
}

TEST_F(KORDocumentEventsTest, DisconnectionReachesTheSubscriberOfLoadTime) {
  const int before = loadTimeSubscriber.disconnections;
  KORDisconnectionManager::GetManager().Disconnect();
  EXPECT_EQ(loadTimeSubscriber.disconnections, before + 1);
  {
    auto extra = KORDisconnectionManager::GetManager().Subscribe([](const KORDisconnectionNotification&) {});
    EXPECT_EQ(KORDisconnectionManager::GetManager().SubscriberCount(), 2u);
  }
  EXPECT_EQ(KORDisconnectionManager::GetManager().SubscriberCount(), 1u);
}

}  // namespace
