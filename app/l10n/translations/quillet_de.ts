<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name></name>
    <message id="accountDeleted">
        <source>Account deleted</source>
        <extracomment>account dialogs: notice after the account was deleted</extracomment>
        <translation>Konto gelöscht</translation>
    </message>
    <message id="accountDeletionFailed">
        <source>Unable to delete account data. Check your connection and try again.</source>
        <extracomment>account dialogs: the cloud data could not be deleted; the user stays signed in</extracomment>
        <translation>Die Kontodaten konnten nicht gelöscht werden. Prüfen Sie Ihre Verbindung und versuchen Sie es erneut.</translation>
    </message>
    <message id="animationEffects">
        <source>Animation effects</source>
        <extracomment>settings, General: tray-animation switch</extracomment>
        <translation>Animationseffekte</translation>
    </message>
    <message id="cancel">
        <source>Cancel</source>
        <extracomment>dismiss button of the dialogs (clear all, folder options, rename folder, sign-in reminder, account dialogs)</extracomment>
        <translation>Abbrechen</translation>
    </message>
    <message id="clearAllBody">
        <source>All items will be deleted and cannot be restored.

Deleting all items will not sync to the cloud.</source>
        <extracomment>clear-all confirmation: message</extracomment>
        <translation>Alle Einträge werden gelöscht und können nicht wiederhergestellt werden.

Das Löschen aller Einträge wird nicht mit der Cloud synchronisiert.</translation>
    </message>
    <message id="clearAllTitle">
        <source>Clear all?</source>
        <extracomment>clear-all confirmation: title</extracomment>
        <translation>Alles löschen?</translation>
    </message>
    <message id="clipSaveFailed">
        <source>The copied item could not be saved.</source>
        <extracomment>clip list: a copied text or image could not be stored (disk full, data folder not writable, text too large)</extracomment>
        <translation>Der kopierte Eintrag konnte nicht gespeichert werden.</translation>
    </message>
    <message id="confirm">
        <source>Confirm</source>
        <extracomment>clear-all confirmation: confirm button</extracomment>
        <translation>Bestätigen</translation>
    </message>
    <message id="connectingToGoogle">
        <source>Connecting to Google…</source>
        <extracomment>sign-in progress after the browser returned a code</extracomment>
        <translation>Verbindung zu Google wird hergestellt…</translation>
    </message>
    <message id="copy">
        <source>Copy</source>
        <extracomment>clip context menu: copy the clip</extracomment>
        <translation>Kopieren</translation>
    </message>
    <message id="copyItem">
        <source>Copy item</source>
        <extracomment>settings, General: item-click choice that copies</extracomment>
        <translation>Eintrag kopieren</translation>
    </message>
    <message id="delete">
        <source>Delete</source>
        <extracomment>clip context menu and folder options: delete</extracomment>
        <translation>Löschen</translation>
    </message>
    <message id="deleteAccount">
        <source>Delete Account</source>
        <extracomment>delete-account confirmation: destructive button</extracomment>
        <translation>Konto löschen</translation>
    </message>
    <message id="deleteAccountEllipsis">
        <source>Delete Account…</source>
        <extracomment>account dialog: button that opens the delete-account confirmation</extracomment>
        <translation>Konto löschen…</translation>
    </message>
    <message id="deleteAccountMessage">
        <source>Your account and synced clipboard data will be permanently deleted. This action cannot be undone.</source>
        <extracomment>delete-account confirmation: message</extracomment>
        <translation>Ihr Konto und Ihre synchronisierten Zwischenablagedaten werden endgültig gelöscht. Dieser Vorgang kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message id="deleteAccountTitle">
        <source>Delete Account?</source>
        <extracomment>delete-account confirmation: title</extracomment>
        <translation>Konto löschen?</translation>
    </message>
    <message id="edit">
        <source>Edit</source>
        <extracomment>clip context menu: open the clip edit page (text clips)</extracomment>
        <translation>Bearbeiten</translation>
    </message>
    <message id="firebasePreviousAttempt">
        <source>Firebase is still finishing the previous attempt. Wait a moment or restart Quillet.</source>
        <extracomment>sign-in error for code firebase_previous_attempt; also shown when a sign-in is started while a previous cloud sign-in still runs</extracomment>
        <translation>Firebase schließt den vorherigen Versuch noch ab. Warten Sie einen Moment oder starten Sie Quillet neu.</translation>
    </message>
    <message id="firebasePreviousSignIn">
        <source>Firebase is still finishing the previous sign-in attempt.</source>
        <extracomment>sign-in error for code firebase_pending</extracomment>
        <translation>Firebase schließt den vorherigen Anmeldeversuch noch ab.</translation>
    </message>
    <message id="firebaseSignInFailed">
        <source>Firebase sign-in failed (%1).</source>
        <extracomment>sign-in error: the cloud sign-in reported an error, with its detail. %1 is the error detail.</extracomment>
        <translation>Firebase-Anmeldung fehlgeschlagen (%1).</translation>
    </message>
    <message id="firebaseSignInTimeout">
        <source>Firebase sign-in timed out. Check your connection and try again.</source>
        <extracomment>sign-in error for code firebase_timeout</extracomment>
        <translation>Zeitüberschreitung bei der Firebase-Anmeldung. Prüfen Sie Ihre Verbindung und versuchen Sie es erneut.</translation>
    </message>
    <message id="folderName">
        <source>Folder name</source>
        <extracomment>rename-folder dialog: hint of the name field</extracomment>
        <translation>Ordnername</translation>
    </message>
    <message id="googleBrowserInvalid">
        <source>Invalid sign-in request.</source>
        <extracomment>loopback reply page of the desktop sign-in: any request other than a valid redirect</extracomment>
        <translation>Ungültige Anmeldeanfrage.</translation>
    </message>
    <message id="googleBrowserSuccess">
        <source>Google response received. Return to Quillet to check sign-in. You can close this tab.</source>
        <extracomment>loopback reply page of the desktop sign-in: valid redirect received</extracomment>
        <translation>Antwort von Google erhalten. Kehren Sie zu Quillet zurück, um die Anmeldung zu prüfen. Sie können diesen Tab schließen.</translation>
    </message>
    <message id="googleBrowserUnavailable">
        <source>Unable to open the browser for Google sign-in.</source>
        <extracomment>sign-in error for code browser_unavailable</extracomment>
        <translation>Der Browser für die Google-Anmeldung kann nicht geöffnet werden.</translation>
    </message>
    <message id="googleInvalidGrant">
        <source>Google rejected the authorization code (invalid_grant). Try signing in again.</source>
        <extracomment>sign-in error for code invalid_grant</extracomment>
        <translation>Google hat den Autorisierungscode abgelehnt (invalid_grant). Versuchen Sie, sich erneut anzumelden.</translation>
    </message>
    <message id="googleLinkFailed">
        <source>Unable to link Google account. Please try again.</source>
        <extracomment>Google account linking: failure</extracomment>
        <translation>Das Google-Konto kann nicht verknüpft werden. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message id="googleLinked">
        <source>Google account linked. Use this Google account on Android or Windows to sync.</source>
        <extracomment>Google account linking: linked</extracomment>
        <translation>Google-Konto verknüpft. Verwenden Sie dieses Google-Konto unter Android oder Windows, um zu synchronisieren.</translation>
    </message>
    <message id="googleMissingToken">
        <source>Google did not return a sign-in token.</source>
        <extracomment>sign-in error for code missing_token</extracomment>
        <translation>Google hat kein Anmeldetoken zurückgegeben.</translation>
    </message>
    <message id="googleOAuthClientRejected">
        <source>Google rejected the OAuth client. Check the Windows client ID and secret.</source>
        <extracomment>sign-in error for code invalid_client</extracomment>
        <translation>Google hat den OAuth-Client abgelehnt. Prüfen Sie die Client-ID und den geheimen Clientschlüssel für Windows.</translation>
    </message>
    <message id="googleSignInCancelled">
        <source>Google sign-in was cancelled or declined.</source>
        <extracomment>sign-in error for code cancelled</extracomment>
        <translation>Die Google-Anmeldung wurde abgebrochen oder abgelehnt.</translation>
    </message>
    <message id="googleSignInNotCompleted">
        <source>Google sign in was not completed.</source>
        <extracomment>sign-in error: any other failure of the sign-in</extracomment>
        <translation>Die Google-Anmeldung wurde nicht abgeschlossen.</translation>
    </message>
    <message id="googleSignInNotConfigured">
        <source>Google sign-in is not configured in this Windows build.</source>
        <extracomment>sign-in error for code not_configured</extracomment>
        <translation>Die Google-Anmeldung ist in diesem Windows-Build nicht konfiguriert.</translation>
    </message>
    <message id="googleSignInTimedOut">
        <source>Google sign-in timed out. Please try again.</source>
        <extracomment>sign-in error for code timed_out</extracomment>
        <translation>Zeitüberschreitung bei der Google-Anmeldung. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message id="googleSwitched">
        <source>Switched to your Google account.</source>
        <extracomment>Google account linking: switched to the Google account</extracomment>
        <translation>Zu Ihrem Google-Konto gewechselt.</translation>
    </message>
    <message id="googleTokenExchangeFailed">
        <source>Google token exchange failed (HTTP %1).</source>
        <extracomment>sign-in error for code token_exchange_failed, with the HTTP status. %1 is the HTTP status code.</extracomment>
        <translation>Der Google-Tokenaustausch ist fehlgeschlagen (HTTP %1).</translation>
    </message>
    <message id="googleTokenTimeout">
        <source>The Google token request timed out. Check your connection and try again.</source>
        <extracomment>sign-in error for code token_timeout</extracomment>
        <translation>Zeitüberschreitung bei der Google-Tokenanfrage. Prüfen Sie Ihre Verbindung und versuchen Sie es erneut.</translation>
    </message>
    <message id="googleUnreachable">
        <source>Quillet could not reach Google to exchange the authorization code.</source>
        <extracomment>sign-in error for code unreachable</extracomment>
        <translation>Quillet konnte Google nicht erreichen, um den Autorisierungscode auszutauschen.</translation>
    </message>
    <message id="imageLabel">
        <source>Image</source>
        <extracomment>clip row of an image clip: title when the clip has no title, and size line when width or height is unknown</extracomment>
        <translation>Bild</translation>
    </message>
    <message id="itemClick">
        <source>Item click</source>
        <extracomment>settings, General: title of the item-click setting</extracomment>
        <translation>Klick auf einen Eintrag</translation>
    </message>
    <message id="linkGoogleAccount">
        <source>Link Google Account</source>
        <extracomment>link section: button</extracomment>
        <translation>Google-Konto verknüpfen</translation>
    </message>
    <message id="linkGoogleNote">
        <source>Link a Google account to sync clipboard data with Android and Windows.</source>
        <extracomment>link section: note</extracomment>
        <translation>Verknüpfen Sie ein Google-Konto, um Zwischenablagedaten mit Android und Windows zu synchronisieren.</translation>
    </message>
    <message id="listError">
        <source>Error: %1</source>
        <extracomment>clip list: the live list failed, with the error text. %1 is the error text.</extracomment>
        <translation>Fehler: %1</translation>
    </message>
    <message id="loading">
        <source>Loading…</source>
        <extracomment>settings, About: version not yet known</extracomment>
        <translation>Wird geladen…</translation>
    </message>
    <message id="manageAccountEllipsis">
        <source>Manage Account…</source>
        <extracomment>Sync section: button that opens the account dialog</extracomment>
        <translation>Konto verwalten…</translation>
    </message>
    <message id="manageAccountMessage">
        <source>Sign out of Quillet on this Mac, or permanently delete your account and synced data.</source>
        <extracomment>account dialog: message</extracomment>
        <translation>Melden Sie sich auf diesem Mac von Quillet ab oder löschen Sie Ihr Konto und Ihre synchronisierten Daten endgültig.</translation>
    </message>
    <message id="manageAccountTitle">
        <source>Manage Account</source>
        <extracomment>account dialog: title</extracomment>
        <translation>Konto verwalten</translation>
    </message>
    <message id="menuClear">
        <source>Clear</source>
        <extracomment>search-bar menu: clear all</extracomment>
        <translation>Leeren</translation>
    </message>
    <message id="menuQuit">
        <source>Quit</source>
        <extracomment>search-bar menu: quit</extracomment>
        <translation>Beenden</translation>
    </message>
    <message id="menuSetting">
        <source>Setting</source>
        <extracomment>search-bar menu: open the settings</extracomment>
        <translation>Einstellungen</translation>
    </message>
    <message id="moveToFolder">
        <source>Move to Folder</source>
        <extracomment>clip context menu item, and title of the folder chooser dialog</extracomment>
        <translation>In Ordner verschieben</translation>
    </message>
    <message id="mustSignInBeforeSync">
        <source>You must sign in before turning on synchronization.</source>
        <extracomment>sign-in reminder dialog: message</extracomment>
        <translation>Sie müssen sich anmelden, bevor Sie die Synchronisierung einschalten.</translation>
    </message>
    <message id="noData">
        <source>No data</source>
        <extracomment>clip list: accessible label of the empty-list picture; text while no list has been delivered</extracomment>
        <translation>Keine Daten</translation>
    </message>
    <message id="openDetailPage">
        <source>Open detail page</source>
        <extracomment>settings, General: item-click choice that opens the clip</extracomment>
        <translation>Detailseite öffnen</translation>
    </message>
    <message id="openLink">
        <source>Open Link</source>
        <extracomment>clip context menu: open the link found in the text</extracomment>
        <translation>Link öffnen</translation>
    </message>
    <message id="openWebsiteTooltip">
        <source>Open website in browser</source>
        <extracomment>settings, About: tooltip of the website button</extracomment>
        <translation>Website im Browser öffnen</translation>
    </message>
    <message id="pin">
        <source>Pin</source>
        <extracomment>clip context menu: pin</extracomment>
        <translation>Anheften</translation>
    </message>
    <message id="pinned">
        <source>Pinned</source>
        <extracomment>clip row: tooltip of the pin mark of a pinned clip</extracomment>
        <translation>Angeheftet</translation>
    </message>
    <message id="rename">
        <source>Rename</source>
        <extracomment>folder options: rename</extracomment>
        <translation>Umbenennen</translation>
    </message>
    <message id="renameFolder">
        <source>Rename Folder</source>
        <extracomment>rename-folder dialog: title</extracomment>
        <translation>Ordner umbenennen</translation>
    </message>
    <message id="save">
        <source>Save</source>
        <extracomment>rename-folder dialog: save button</extracomment>
        <translation>Speichern</translation>
    </message>
    <message id="scrollFoldersBack">
        <source>Scroll folders back</source>
        <extracomment>folder strip: tooltip of the back arrow</extracomment>
        <translation>Ordner zurückblättern</translation>
    </message>
    <message id="scrollFoldersForward">
        <source>Scroll folders forward</source>
        <extracomment>folder strip: tooltip of the forward arrow</extracomment>
        <translation>Ordner vorblättern</translation>
    </message>
    <message id="searchHint">
        <source>Instant search...</source>
        <extracomment>search field: hint</extracomment>
        <translation>Sofortsuche...</translation>
    </message>
    <message id="sectionAbout">
        <source>About</source>
        <extracomment>settings section label</extracomment>
        <translation>Über</translation>
    </message>
    <message id="sectionAccount">
        <source>Account</source>
        <extracomment>settings section label; heading of the account row in the Sync section</extracomment>
        <translation>Konto</translation>
    </message>
    <message id="sectionGeneral">
        <source>General</source>
        <extracomment>settings section label</extracomment>
        <translation>Allgemein</translation>
    </message>
    <message id="sectionSync">
        <source>Sync</source>
        <extracomment>settings section label</extracomment>
        <translation>Sync</translation>
    </message>
    <message id="settingsTitle">
        <source>Settings</source>
        <extracomment>settings navigation: title</extracomment>
        <translation>Einstellungen</translation>
    </message>
    <message id="signIn">
        <source>Sign in</source>
        <extracomment>account section: title when nobody is signed in</extracomment>
        <translation>Anmelden</translation>
    </message>
    <message id="signInAction">
        <source>Sign In</source>
        <extracomment>sign-in reminder dialog: sign-in button</extracomment>
        <translation>Anmelden</translation>
    </message>
    <message id="signInBeforeEnabling">
        <source>Sign in before enabling synchronization.</source>
        <extracomment>Sync section: note while nobody is signed in</extracomment>
        <translation>Melden Sie sich an, bevor Sie die Synchronisierung aktivieren.</translation>
    </message>
    <message id="signInEllipsis">
        <source>Sign In…</source>
        <extracomment>Sync section: sign-in button</extracomment>
        <translation>Anmelden…</translation>
    </message>
    <message id="signInHistory">
        <source>Keep your clipboard history available across devices.</source>
        <extracomment>account section: subtitle when nobody is signed in</extracomment>
        <translation>Halten Sie Ihren Zwischenablageverlauf auf allen Geräten verfügbar.</translation>
    </message>
    <message id="signInQuestion">
        <source>Sign in?</source>
        <extracomment>sign-in reminder dialog: title</extracomment>
        <translation>Anmelden?</translation>
    </message>
    <message id="signInWithGoogle">
        <source>Sign in with Google</source>
        <extracomment>account section: sign-in button</extracomment>
        <translation>Mit Google anmelden</translation>
    </message>
    <message id="signOut">
        <source>Sign Out</source>
        <extracomment>account dialog: sign-out button</extracomment>
        <translation>Abmelden</translation>
    </message>
    <message id="signedIn">
        <source>Signed in</source>
        <extracomment>account rows: shown for a signed-in user in place of the name or e-mail address when the account has none</extracomment>
        <translation>Angemeldet</translation>
    </message>
    <message id="signingInToFirebase">
        <source>Signing in to Firebase…</source>
        <extracomment>sign-in progress: cloud sign-in running</extracomment>
        <translation>Anmeldung bei Firebase…</translation>
    </message>
    <message id="soundEffects">
        <source>Sound effects</source>
        <extracomment>settings, General: copy-sound switch</extracomment>
        <translation>Soundeffekte</translation>
    </message>
    <message id="starting">
        <source>Starting Quillet…</source>
        <extracomment>start-up screen: while the app starts</extracomment>
        <translation>Quillet wird gestartet…</translation>
    </message>
    <message id="startupFailed">
        <source>Quillet could not start. Close and reopen the app.

%1</source>
        <extracomment>start-up screen: start-up failed, with the error text. %1 is the error text.</extracomment>
        <translation>Quillet konnte nicht starten. Schließen Sie die App und öffnen Sie sie erneut.

%1</translation>
    </message>
    <message id="syncWithCloud">
        <source>Sync with cloud</source>
        <extracomment>Sync section: cloud sync switch</extracomment>
        <translation>Mit der Cloud synchronisieren</translation>
    </message>
    <message id="theWebsite">
        <source>the website</source>
        <extracomment>settings, About: argument of unableOpenLabel for the website link</extracomment>
        <translation>die Website</translation>
    </message>
    <message id="titleOptional">
        <source>Title(Optional)</source>
        <extracomment>clip edit page: hint of the title field</extracomment>
        <translation>Titel (optional)</translation>
    </message>
    <message id="unableOpenLabel">
        <source>Unable to open %1.</source>
        <extracomment>settings, About: a link could not be opened, with the link label. %1 is the link label.</extracomment>
        <translation>%1 kann nicht geöffnet werden.</translation>
    </message>
    <message id="unablePrepareDeletion">
        <source>Unable to prepare account deletion. Please try again.</source>
        <extracomment>account dialogs: deletion could not be prepared</extracomment>
        <translation>Die Kontolöschung kann nicht vorbereitet werden. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message id="unableSignOut">
        <source>Unable to sign out. Please try again.</source>
        <extracomment>account dialog: sign-out failed</extracomment>
        <translation>Abmelden nicht möglich. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message id="unableUpdateSync">
        <source>Unable to update cloud sync. Please try again.</source>
        <extracomment>Sync section: the sync switch could not be changed</extracomment>
        <translation>Die Cloud-Synchronisierung kann nicht geändert werden. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message id="unpin">
        <source>Unpin</source>
        <extracomment>clip context menu: unpin</extracomment>
        <translation>Nicht mehr anheften</translation>
    </message>
    <message id="versionLabel">
        <source>Version %1</source>
        <extracomment>settings, About: version line, with the version text. %1 is the version text.</extracomment>
        <translation>Version %1</translation>
    </message>
    <message id="waitingForGoogleBrowser">
        <source>Waiting for Google in your browser…</source>
        <extracomment>sign-in progress: waiting for the browser</extracomment>
        <translation>Warten auf Google in Ihrem Browser…</translation>
    </message>
    <message id="waitingForSignIn">
        <source>Waiting for sign in…</source>
        <extracomment>sign-in waiting indicator</extracomment>
        <translation>Warten auf Anmeldung…</translation>
    </message>
    <message id="website">
        <source>Website</source>
        <extracomment>settings, About: website row title</extracomment>
        <translation>Website</translation>
    </message>
    <message id="windowsProxyTimeout">
        <source>Windows proxy detection timed out. Try signing in again.</source>
        <extracomment>sign-in error for code proxy_timeout</extracomment>
        <translation>Zeitüberschreitung bei der Windows-Proxyerkennung. Versuchen Sie, sich erneut anzumelden.</translation>
    </message>
</context>
</TS>
