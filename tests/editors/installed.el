;;; installed.el --- Emacs as a user has it after the install (run by lsp_test.sh)  -*- lexical-binding: t -*-
;; Loaded after braxo's start-up file, with the one line for format on save: a refused script with
;; a DOS name shows its diagnostic at once, and LOGON.SLT is formatted as it is saved. With
;; MISSING set, braxo cannot be run: two SALT buffers are opened, and the shell reads what was said.
(package-initialize)
(defvar braxo-eglot-command)
(defvar braxo-failed nil)
(defun braxo-fail (what)
  (message "FAIL: %s" what)
  (setq braxo-failed t))

(defun braxo-open (name)
  (find-file name)
  (unless (eq major-mode 'salt-mode) (braxo-fail (format "%s: %s" name major-mode)))
  ;; eglot-ensure connects when the command that opened the buffer ends
  (run-hooks 'post-command-hook))

(defun braxo-started (name)
  (let ((n 0))
    (while (and (< n 100) (not (eglot-managed-p)))
      (accept-process-output nil 0.05)
      (setq n (1+ n))))
  (unless (eglot-managed-p) (braxo-fail (concat name ": no server started"))))

(when (getenv "MISSING")
  (setq braxo-eglot-command (list (getenv "MISSING") "--lsp"))
  (braxo-open "LOGON.SLT")
  (braxo-open "Menu.Slt")
  (kill-emacs (if braxo-failed 1 0)))

(setq braxo-eglot-format-on-save t)
(braxo-open "Menu.Slt")
(braxo-started "Menu.Slt")
(let ((n 0))
  (while (and (< n 100) (null (flymake-diagnostics)))
    (accept-process-output nil 0.05)
    (setq n (1+ n))))
(let* ((d (car (flymake-diagnostics)))
       (got (and d (format "%d %s\n" (line-number-at-pos (flymake-diagnostic-beg d))
                           (replace-regexp-in-string "\\`braxo: " "" (flymake-diagnostic-text d))))))
  (with-temp-file "menu.got"
    (when got (insert got))))
(braxo-open "LOGON.SLT")
(braxo-started "LOGON.SLT")
(set-buffer-modified-p t)
(save-buffer)
(kill-emacs (if braxo-failed 1 0))
