#pragma once
// Scripted answers for every modal interaction, and a record of what was shown.
#include <QDialog>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/Prompts.h"

namespace qbtest {

class ScriptedPrompts : public IPrompts {
public:
    // Answers of the message boxes in turn (true = OK); OK when none is left.
    std::deque<bool> messageAnswers;
    // Answers of the open and save dialogs in turn (nothing = Cancel); Cancel when none is left.
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    // What happens while a window is shown modally (the window is not really shown).
    std::function<void(QDialog*)> onModal;
    // What happens while a message box is shown (it is already the last of messages).
    std::function<void()> onMessage;

    std::vector<MessageRequest> messages;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;
    int modalShows = 0;

    bool Message(QWidget*, const MessageRequest& request) override {
        messages.push_back(request);
        if (onMessage) onMessage();
        if (messageAnswers.empty()) return true;
        const bool answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest& request) override {
        openRequests.push_back(request);
        return Next(openAnswers);
    }
    std::optional<QString> SaveFileName(QWidget*, const FileDialogRequest& request) override {
        saveRequests.push_back(request);
        return Next(saveAnswers);
    }
    void ShowModal(QDialog* dialog) override {
        ++modalShows;
        if (onModal) onModal(dialog);
    }

    // The texts of the messages shown so far, then forgets them.
    QStringList TakeMessageTexts() {
        QStringList texts;
        for (const auto& m : messages) texts << m.text;
        messages.clear();
        return texts;
    }

private:
    static std::optional<QString> Next(std::deque<std::optional<QString>>& answers) {
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer = std::move(answers.front());
            answers.pop_front();
        }
        return answer;
    }
};

}  // namespace qbtest
