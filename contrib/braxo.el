;;; braxo.el --- format SALT scripts with braxo  -*- lexical-binding: t -*-
;; M-x braxo-format-buffer replaces the buffer with the settled form (what braxo --check
;; accepts) only when braxo succeeds; otherwise the buffer stays as it was and braxo's message
;; is shown. The buffer goes to braxo with its own line ends and takes the ones braxo gives:
;; DOS text unless braxo.toml or an option says otherwise (line-ends = "keep" keeps the
;; buffer's). M-x braxo-format-on-save-mode formats the buffer each time it is saved; a script
;; braxo refuses is saved as it stands, with braxo's message shown.

(defvar braxo-options nil
  "Options for braxo, as on its command line: for example (\"-I2\" \"-C33\" \"--spaces\").")

(defun braxo-format-buffer ()
  "Format the current buffer with braxo, keeping it unchanged if braxo fails."
  (interactive)
  (let ((out (generate-new-buffer " *braxo-out*"))
        (err (make-temp-file "braxo-err")))
    (unwind-protect
        (let* ((dos (eq (coding-system-eol-type buffer-file-coding-system) 1))
               (coding-system-for-write (if dos 'raw-text-dos 'raw-text-unix))
               (coding-system-for-read 'raw-text-unix)
               (status (apply #'call-process-region (point-min) (point-max) "braxo" nil (list out err) nil
                              "--quiet" "--settle"
                              (append braxo-options
                                      (and buffer-file-name
                                           (list "--stdin-name" (file-name-nondirectory buffer-file-name)))))))
          (if (not (eql status 0))
              (message "braxo failed (status %s): %s" status
                       (with-temp-buffer
                         (insert-file-contents err)
                         ;; braxo's own line says what and where; the classic message stands before it.
                         (goto-char (point-min))
                         (if (re-search-forward "^braxo: .*$" nil t)
                             (match-string 0)
                           (string-trim (replace-regexp-in-string "\a" "" (buffer-string))))))
            (let ((crlf (with-current-buffer out
                          (goto-char (point-min))
                          (prog1 (or (= (point-min) (point-max)) (search-forward "\r\n" nil t))
                            (goto-char (point-min))
                            (while (search-forward "\r\n" nil t) (replace-match "\n"))))))
              (replace-buffer-contents out)
              (set-buffer-file-coding-system
               (coding-system-change-eol-conversion buffer-file-coding-system (if crlf 'dos 'unix))))))
      (kill-buffer out)
      (delete-file err))))

(define-minor-mode braxo-format-on-save-mode
  "Format the buffer with braxo each time it is saved, keeping it as it is if braxo fails."
  :lighter " braxo"
  (if braxo-format-on-save-mode
      (add-hook 'before-save-hook #'braxo-format-buffer nil t)
    (remove-hook 'before-save-hook #'braxo-format-buffer t)))

(provide 'braxo)
;;; braxo.el ends here
